#include "PdfSignData.h"

#include "LanguageManager.h"

#include <algorithm>
#include <tuple>

int PdfSignData::firstPendingTag() const
{
    for (int i = 0; i < tags.size(); ++i) {
        if (tags.at(i).isPending())
            return i;
    }
    return -1;
}

void PdfSignData::sortTags()
{
    // Stable, so tags on one spot keep their order through every sort of every copy.
    std::stable_sort(tags.begin(), tags.end(), [](const PdfSignTag &a, const PdfSignTag &b) {
        return std::tie(a.page, a.y, a.x) < std::tie(b.page, b.y, b.x);
    });
}

void PdfSignData::retitleTags()
{
    const QString format = LanguageManager::instance().translate(QStringLiteral("tag_area_title"));
    for (int i = 0; i < tags.size(); ++i)
        tags[i].title = format.arg(i + 1);
}

void PdfSignData::resetTags()
{
    for (PdfSignTag &tag : tags)
        tag.reset();
}
