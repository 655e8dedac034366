#include "app/AccountFolders.h"
#include "app/PlatformLocations.h"
#include "app/shared/FsPath.h"
#include "app/shared/System.h"
#include "support/EnvironmentVariable.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString account_home()
{
    const auto home = account_folders::home();
    return home ? from_fs_path(*home) : QString();
}

} // namespace

class TestPlatformLocations : public QObject {
    Q_OBJECT

private slots:
    void locations_data();
    void locations();
    void unsupported_systems_have_none_data();
    void unsupported_systems_have_none();
    void reads_USERNAME_not_USER_data();
    void reads_USERNAME_not_USER();
    void home_data();
    void home();
    void roaming_folder_from_the_system();
};

void TestPlatformLocations::locations_data()
{
    QTest::addColumn<System>("system");
    QTest::addColumn<std::optional<QString>>("user_name");
    QTest::addColumn<QString>("home");
    QTest::addColumn<std::optional<QString>>("roaming_app_data");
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

    const std::optional<QString> no_roaming;

    QTest::newRow("windows") << System::windows << std::optional(QStringLiteral("ana"))
                             << QStringLiteral("D:/Profiles/ana") << no_roaming
                             << QStringLiteral("C:\\Users\\ana") + windows_blender
                             << QStringLiteral("C:\\Users\\ana") + windows_plugin << windows_app;
    // The user name goes in unchanged, whatever it holds and wherever the profile really lies.
    const QString odd_name = QStringLiteral("Zoë van Dijk Łukasz");
    QTest::newRow("windows, spaces and non-ASCII")
        << System::windows << std::optional(odd_name) << QStringLiteral("D:/elsewhere")
        << no_roaming << QStringLiteral("C:\\Users\\") + odd_name + windows_blender
        << QStringLiteral("C:\\Users\\") + odd_name + windows_plugin << windows_app;
    QTest::newRow("windows, USERNAME unset: the profile folder")
        << System::windows << std::optional<QString>() << QStringLiteral("C:/Users/ana.DOMAIN")
        << no_roaming << QStringLiteral("C:\\Users\\ana.DOMAIN") + windows_blender
        << QStringLiteral("C:\\Users\\ana.DOMAIN") + windows_plugin << windows_app;

    // The Roaming folder Windows reports decides, wherever it lies and whatever
    // USERNAME holds; in the common case the text is the same as above.
    const QString blender_below = QStringLiteral("\\Blender Foundation\\Blender");
    const QString plugin_below = QStringLiteral("\\Elgato\\StreamDeck\\Plugins\\com.vantorix."
                                                "blender.sdPlugin\\vantorix_streamdeck_blender");
    const auto from_roaming = [&](const char* row, const QString& roaming,
                                  const QString& expected_roaming) {
        QTest::newRow(row) << System::windows << std::optional(QStringLiteral("ana"))
                           << QStringLiteral("C:/Users/ana") << std::optional(roaming)
                           << expected_roaming + blender_below << expected_roaming + plugin_below
                           << windows_app;
    };
    from_roaming("windows, Roaming folder from the system, common case",
                 QStringLiteral("C:\\Users\\ana\\AppData\\Roaming"),
                 QStringLiteral("C:\\Users\\ana\\AppData\\Roaming"));
    from_roaming("windows, renamed account: the folder, not USERNAME",
                 QStringLiteral("C:\\Users\\ana.DOMAIN\\AppData\\Roaming"),
                 QStringLiteral("C:\\Users\\ana.DOMAIN\\AppData\\Roaming"));
    from_roaming("windows, profile on another drive",
                 QStringLiteral("D:\\Profiles\\Zoë\\AppData\\Roaming"),
                 QStringLiteral("D:\\Profiles\\Zoë\\AppData\\Roaming"));
    from_roaming("windows, Roaming folder redirected to a share",
                 QStringLiteral("\\\\server\\profiles$\\ana\\Roaming"),
                 QStringLiteral("\\\\server\\profiles$\\ana\\Roaming"));
    from_roaming("windows, Roaming folder with a trailing separator",
                 QStringLiteral("E:\\Roaming\\"), QStringLiteral("E:\\Roaming"));
    from_roaming("windows, Roaming folder written with slashes", QStringLiteral("E:/Roaming"),
                 QStringLiteral("E:\\Roaming"));
    QTest::newRow("windows, empty Roaming folder: USERNAME's rule")
        << System::windows << std::optional(QStringLiteral("ana"))
        << QStringLiteral("D:/Profiles/ana") << std::optional(QString())
        << QStringLiteral("C:\\Users\\ana") + windows_blender
        << QStringLiteral("C:\\Users\\ana") + windows_plugin << windows_app;
    QTest::newRow("macos") << System::macos << std::optional(QStringLiteral("ignored"))
                           << QStringLiteral("/Users/zoë")
                           << std::optional(QStringLiteral("C:\\ignored"))
                           << QStringLiteral("/Users/zoë/Library/Application Support/Blender")
                           << QStringLiteral("/Users/zoë/Library/Application Support/"
                                             "com.elgato.StreamDeck/Plugins/"
                                             "com.vantorix.blender.sdPlugin/"
                                             "vantorix_streamdeck_blender")
                           << mac_app;
}

void TestPlatformLocations::locations()
{
    QFETCH(System, system);
    QFETCH(std::optional<QString>, user_name);
    QFETCH(QString, home);
    QFETCH(std::optional<QString>, roaming_app_data);

    const auto locations = platform_locations_for(system, user_name, home, roaming_app_data);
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
    QCOMPARE(system_named(system_name), System::other);
    QVERIFY(!platform_locations_for(system_named(system_name), QStringLiteral("ana"),
                                    QStringLiteral("/home/ana")));
}

void TestPlatformLocations::reads_USERNAME_not_USER_data()
{
    QTest::addColumn<std::optional<QString>>("username_variable");
    QTest::addColumn<std::optional<QString>>("user_variable");

    QTest::newRow("USERNAME and USER differ")
        << std::optional(QStringLiteral("ana")) << std::optional(QStringLiteral("bob"));
    QTest::newRow("USERNAME alone")
        << std::optional(QStringLiteral("Zoë van Dijk")) << std::optional<QString>();
    QTest::newRow("USER alone is not read")
        << std::optional<QString>() << std::optional(QStringLiteral("bob"));
}

// What start-up reads, read the way start-up reads it.
void TestPlatformLocations::reads_USERNAME_not_USER()
{
    QFETCH(std::optional<QString>, username_variable);
    QFETCH(std::optional<QString>, user_variable);
    const EnvironmentVariable username("USERNAME", username_variable);
    const EnvironmentVariable user("USER", user_variable);

    const LocationSources sources = location_sources_of_this_process(System::windows);
    QCOMPARE(sources.user_name, username_variable);
}

void TestPlatformLocations::home_data()
{
    QTest::addColumn<std::optional<QString>>("home_variable");
    QTest::addColumn<bool>("account_home");

    QTest::newRow("HOME set") << std::optional(QStringLiteral("/Users/zoe")) << false;
    QTest::newRow("HOME empty: the account's home") << std::optional(QString()) << true;
    QTest::newRow("HOME unset: the account's home") << std::optional<QString>() << true;
}

void TestPlatformLocations::home()
{
    QFETCH(std::optional<QString>, home_variable);
    QFETCH(bool, account_home);
    const EnvironmentVariable home("HOME", home_variable);

    const LocationSources sources = location_sources_of_this_process(System::macos);
    if (account_home) {
        // Not "/", which Qt gives for a missing HOME: the account's own folder.
        QVERIFY(!::account_home().isEmpty());
        QVERIFY(QFileInfo(::account_home()).isDir());
        QCOMPARE(sources.home, ::account_home());
    } else {
        QCOMPARE(sources.home, *home_variable);
    }
    const auto locations = platform_locations_for(System::macos, sources.user_name, sources.home,
                                                  sources.roaming_app_data);
    QVERIFY(locations);
    QCOMPARE(locations->blender_path,
             sources.home + QStringLiteral("/Library/Application Support/Blender"));
}

void TestPlatformLocations::roaming_folder_from_the_system()
{
    const LocationSources sources = location_sources_of_this_process(System::windows);
    if (current_system() != System::windows) {
        QVERIFY(!sources.roaming_app_data);
        return;
    }
    // Windows keeps APPDATA in step with the known folder for a logged-in user.
    QVERIFY(sources.roaming_app_data);
    QCOMPARE(*sources.roaming_app_data, QDir::toNativeSeparators(qEnvironmentVariable("APPDATA")));
    QVERIFY(QFileInfo(*sources.roaming_app_data).isDir());
}

QTEST_GUILESS_MAIN(TestPlatformLocations)
#include "tst_platform_locations.moc"
