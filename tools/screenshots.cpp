// Draws the README's pictures of the real window: the Home page and the Link to
// Blender page over a sample Blender configuration in a temporary folder and,
// given a content server, the two catalogue pages.
// Usage: vantorix-screenshots OUTPUT_FOLDER [CONTENT_ORIGIN CA_CERTIFICATE_FILE]

#include "app/App.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <cstdio>

namespace {

bool save(App& window, const QString& path)
{
    QApplication::processEvents();
    const bool saved = window.grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

bool click(App& window, const QString& text)
{
    QWidget* page = window.findChild<QStackedWidget*>(QStringLiteral("stack"))->currentWidget();
    for (auto* button : page->findChildren<QPushButton*>())
        if (button->text() == text) {
            button->click();
            return true;
        }
    std::fprintf(stderr, "no button %s\n", qPrintable(text));
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr,
                     "usage: vantorix-screenshots OUTPUT_FOLDER [CONTENT_ORIGIN CA_FILE]\n");
        return 2;
    }
    const QString output = QFile::decodeName(argv[1]);

    QTemporaryDir sample;
    const QString blender = sample.path() + QStringLiteral("/Blender");
    const QString plugin = sample.path() + QStringLiteral("/vantorix_streamdeck_blender");
    for (const char* version : {"3.6", "4.1", "4.2", "4.5"})
        QDir().mkpath(blender + u'/' + QString::fromLatin1(version));
    QDir().mkpath(plugin);
    QDir().mkpath(blender + QStringLiteral("/4.2/scripts/addons"));
    QFile::link(plugin,
                blender + QStringLiteral("/4.2/scripts/addons/vantorix_streamdeck_blender"));

    AppEnvironment environment(PlatformLocations{blender, plugin, QString()}, System::macos);
    if (argc == 4) {
        environment.content_origin = QString::fromLocal8Bit(argv[2]);
        environment.catalogue.transfer.trusted_authorities = QFile::decodeName(argv[3]);
    }
    App window(environment);
    window.show();

    bool ok = save(window, output + QStringLiteral("/home.png"));
    ok = click(window, QStringLiteral("Link to Blender")) && ok;
    ok = save(window, output + QStringLiteral("/link-to-blender.png")) && ok;
    if (argc == 4) {
        ok = click(window, QStringLiteral("< Back")) && ok;
        ok = click(window, QStringLiteral("Install Profiles")) && ok;
        ok = save(window, output + QStringLiteral("/install-profiles.png")) && ok;
        ok = click(window, QStringLiteral("< Back")) && ok;
        ok = click(window, QStringLiteral("Install Icon Packs")) && ok;
        ok = save(window, output + QStringLiteral("/install-icons.png")) && ok;

        // The realistic catalogue (docs/samples/realistic-*), scrolled halfway down.
        AppEnvironment realistic = environment;
        realistic.content_origin += QStringLiteral("/realistic");
        App large(realistic);
        large.show();
        ok = click(large, QStringLiteral("Install Profiles")) && ok;
        QWidget* page = large.findChild<QStackedWidget*>()->currentWidget();
        if (auto* scroll = page->findChild<QScrollArea*>()) {
            page->layout()->activate();
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
        }
        ok = save(large, output + QStringLiteral("/install-profiles-realistic.png")) && ok;
    }
    return ok ? 0 : 1;
}
