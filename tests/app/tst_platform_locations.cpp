#include "app/PlatformLocations.h"

#include <QTest>

class TestPlatformLocations : public QObject {
    Q_OBJECT

private slots:
    void locations_data();
    void locations();
    void unsupported_systems_have_none_data();
    void unsupported_systems_have_none();
};

void TestPlatformLocations::locations_data()
{
    QTest::addColumn<QString>("system_name");
    QTest::addColumn<std::optional<QString>>("user_name");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("blender_path");
    QTest::addColumn<QString>("plugin_path");
    QTest::addColumn<QString>("stream_deck_app");

    const QString windows_app =
        QStringLiteral("C:\\Program Files\\Elgato\\StreamDeck\\StreamDeck.exe");
    const QString windows_plugin =
        QStringLiteral("\\AppData\\Roaming\\Elgato\\StreamDeck\\Plugins\\com.vantorix.blender."
                       "sdPlugin\\vantorix_streamdeck_blender");
    const QString windows_blender =
        QStringLiteral("\\AppData\\Roaming\\Blender Foundation\\Blender");
    const QString mac_app = QStringLiteral("/Applications/Elgato Stream Deck.app");

    QTest::newRow("windows") << QStringLiteral("Windows") << std::optional(QStringLiteral("ana"))
                             << QStringLiteral("D:/Profiles/ana")
                             << QStringLiteral("C:\\Users\\ana") + windows_blender
                             << QStringLiteral("C:\\Users\\ana") + windows_plugin << windows_app;
    // The user name goes in unchanged, whatever it holds and wherever the profile really lies.
    const QString odd_name = QStringLiteral("Zoë van Dijk Łukasz");
    QTest::newRow("windows, spaces and non-ASCII")
        << QStringLiteral("Windows") << std::optional(odd_name) << QStringLiteral("D:/elsewhere")
        << QStringLiteral("C:\\Users\\") + odd_name + windows_blender
        << QStringLiteral("C:\\Users\\") + odd_name + windows_plugin << windows_app;
    QTest::newRow("windows, USERNAME unset: the profile folder")
        << QStringLiteral("Windows") << std::optional<QString>()
        << QStringLiteral("C:/Users/ana.DOMAIN")
        << QStringLiteral("C:\\Users\\ana.DOMAIN") + windows_blender
        << QStringLiteral("C:\\Users\\ana.DOMAIN") + windows_plugin << windows_app;
    QTest::newRow("macos") << QStringLiteral("Darwin") << std::optional(QStringLiteral("ignored"))
                           << QStringLiteral("/Users/zoë")
                           << QStringLiteral("/Users/zoë/Library/Application Support/Blender")
                           << QStringLiteral("/Users/zoë/Library/Application Support/"
                                             "com.elgato.StreamDeck/Plugins/"
                                             "com.vantorix.blender.sdPlugin/"
                                             "vantorix_streamdeck_blender")
                           << mac_app;
}

void TestPlatformLocations::locations()
{
    QFETCH(QString, system_name);
    QFETCH(std::optional<QString>, user_name);
    QFETCH(QString, home);

    const auto locations = platform_locations_for(system_name, user_name, home);
    QVERIFY(locations);
    QTEST(locations->blender_path, "blender_path");
    QTEST(locations->plugin_path, "plugin_path");
    QTEST(locations->stream_deck_app, "stream_deck_app");
}

void TestPlatformLocations::unsupported_systems_have_none_data()
{
    QTest::addColumn<QString>("system_name");
    QTest::newRow("linux") << QStringLiteral("Linux");
    QTest::newRow("names compare case-sensitively") << QStringLiteral("windows");
    QTest::newRow("darwin in lower case") << QStringLiteral("darwin");
    QTest::newRow("empty") << QString();
}

void TestPlatformLocations::unsupported_systems_have_none()
{
    QFETCH(QString, system_name);
    QVERIFY(
        !platform_locations_for(system_name, QStringLiteral("ana"), QStringLiteral("/home/ana")));
}

QTEST_GUILESS_MAIN(TestPlatformLocations)
#include "tst_platform_locations.moc"
