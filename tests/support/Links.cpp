#include "support/Links.h"

#include <QDir>
#include <QFile>
#include <QTest>

void put_at_link_place(AtLinkPlace what, const QString& place, const QString& plugin)
{
    switch (what) {
    case AtLinkPlace::nothing:
        break;
    case AtLinkPlace::link_to_plugin:
        QVERIFY(make_directory_link(plugin, place));
        break;
    case AtLinkPlace::link_elsewhere: {
        const QString elsewhere = plugin + QStringLiteral("-elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(make_directory_link(elsewhere, place));
        break;
    }
    case AtLinkPlace::dangling_link:
        QVERIFY(make_directory_link(plugin + QStringLiteral("-gone"), place));
        break;
    case AtLinkPlace::empty_folder:
        QVERIFY(QDir().mkdir(place));
        break;
    case AtLinkPlace::folder_with_a_file: {
        QVERIFY(QDir().mkdir(place));
        QFile file(place + QStringLiteral("/keep.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        break;
    }
    case AtLinkPlace::file: {
        QFile file(place);
        QVERIFY(file.open(QIODevice::WriteOnly));
        break;
    }
    }
}

AtLinkPlace at_link_place(const QString& place, const QString& plugin)
{
    if (is_directory_link(place)) {
        if (leads_to(place, plugin))
            return AtLinkPlace::link_to_plugin;
        return QFileInfo(place).exists() ? AtLinkPlace::link_elsewhere : AtLinkPlace::dangling_link;
    }
    const QFileInfo info(place);
    if (info.isDir())
        return QDir(place).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                   QDir::System)
                   ? AtLinkPlace::empty_folder
                   : AtLinkPlace::folder_with_a_file;
    return info.exists() ? AtLinkPlace::file : AtLinkPlace::nothing;
}

char* toString(AtLinkPlace what)
{
    switch (what) {
    case AtLinkPlace::nothing:
        return qstrdup("nothing");
    case AtLinkPlace::link_to_plugin:
        return qstrdup("a link to the plugin");
    case AtLinkPlace::link_elsewhere:
        return qstrdup("a link to another folder");
    case AtLinkPlace::dangling_link:
        return qstrdup("a dangling link");
    case AtLinkPlace::empty_folder:
        return qstrdup("an empty folder");
    case AtLinkPlace::folder_with_a_file:
        return qstrdup("a folder with a file");
    case AtLinkPlace::file:
        return qstrdup("a file");
    }
    return qstrdup("?");
}
