#include "catalogue/ContentUrls.h"

ContentUrls content_urls_for(const QString& origin)
{
    return ContentUrls{
        origin + QStringLiteral("/attachments/profiles/"),
        origin + QStringLiteral("/attachments/profiles/manifest.json"),
        origin + QStringLiteral("/attachments/icons/"),
        origin + QStringLiteral("/attachments/icons/manifest.json"),
    };
}

QString built_in_content_origin()
{
    return QStringLiteral(VANTORIX_CONTENT_ORIGIN);
}
