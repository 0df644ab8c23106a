/*
 * Decides which products a menu lists and where each one leads, without touching a widget.
 * groupsFor turns a category and the application's name into ordered lists of product keys, rowFor
 * resolves one key to a row index, and linkFor builds that row's address. Rows and groups are
 * plain public data that the caller fills in; the lookups only read them.
 */
#include "promotion/PromoCatalogue.h"

#include "frame/ServiceConfig.h"

namespace QMWidgets {

bool PromoCondition::excludes(const QString& applicationName) const
{
    // Every string contains the empty string, so without this test an unset marker would exclude
    // everything.
    if (marker.isEmpty())
        return false;
    // The marker is not lowered, so with inLowerCaseName set it has to be written in lower case to
    // match.
    const QString name = inLowerCaseName ? applicationName.toLower() : applicationName;
    return name.contains(marker);
}

PromoCatalogue PromoCatalogue::shipped()
{
    return PromoCatalogue();
}

QString PromoCatalogue::selfKey(const QString& applicationName)
{
    // Lowering comes first so that "Lite" is found in any spelling: "Foo Bar Lite" becomes
    // "foobar".
    return applicationName.toLower().remove(QStringLiteral("lite")).remove(QLatin1Char(' '));
}

bool PromoCatalogue::matches(PromoMatch match, const QString& key, const QString& matchText)
{
    switch (match) {
    case PromoMatch::Equal:
        return key == matchText;
    case PromoMatch::EndsWith:
        return key.endsWith(matchText);
    case PromoMatch::Contains:
        return key.contains(matchText);
    }
    return false;
}

QString PromoCatalogue::linkFor(const PromoRow& row)
{
    // The key is appended as it stands, without percent-encoding, so it should hold only
    // characters that are valid in a query.
    return ServiceConfig::crossPromotionPageAddress() + QStringLiteral("?appname=") + row.linkKey;
}

int PromoCatalogue::rowFor(const QString& key, const QString& ownKey) const
{
    for (int i = 0; i < rows.size(); ++i) {
        const PromoRow& row = rows.at(i);
        // An application never advertises itself or its close relatives.
        if (matches(row.match, ownKey, row.matchText) || row.skipKeys.contains(ownKey))
            continue;
        // The first matching row wins, so a narrow Equal row has to stand before a Contains row
        // that would take the same key. A row skipped above does not end the search; a later one
        // may still match.
        if (matches(row.match, key, row.matchText))
            return i;
    }
    return -1;
}

QString PromoCatalogue::instrumentFor(const QString& applicationName)
{
    static const char* const words[]
        = { "balalaika", "banjo", "bass", "guitar", "mandolin", "piano", "ukulele", "violin" };
    const QString name = applicationName.toLower();
    // The order of the array decides, not the position in the name: "Guitar and Bass" gives
    // "bass".
    for (const char* word : words) {
        if (name.contains(QLatin1String(word)))
            return QString::fromLatin1(word);
    }
    return QString();
}

QList<QStringList> PromoCatalogue::groupsFor(const QString& category, const QString& applicationName) const
{
    static const QStringList instrumentCategories = { QStringLiteral("guitar"), QStringLiteral("bass"),
        QStringLiteral("ukulele"), QStringLiteral("mandolin"), QStringLiteral("banjo"),
        QStringLiteral("balalaika"), QStringLiteral("piano"), QStringLiteral("violin") };
    static const QStringList ownListCategories = { QStringLiteral("graphics"), QStringLiteral("photo"),
        QStringLiteral("developer"), QStringLiteral("audio") };

    // Stays empty for a category that no branch knows, which gives an empty result. A known
    // category without a configured list adds nothing of its own, as QMap::value then returns an
    // empty list.
    PromoGroups chosen;
    if (category.isEmpty()) {
        const QString word = instrumentFor(applicationName);
        if (!word.isEmpty())
            chosen += instruments.value(word);
        chosen += shared;
    } else if (instrumentCategories.contains(category)) {
        chosen += instruments.value(category);
        chosen += shared;
    } else if (ownListCategories.contains(category)) {
        // These categories stand alone; the shared groups are not appended.
        chosen += categories.value(category);
    } else if (category == QLatin1String("music")) {
        chosen += categories.value(category);
        chosen += shared;
    }

    QList<QStringList> result;
    for (const PromoGroup& group : qAsConst(chosen)) {
        if (group.unless.excludes(applicationName))
            continue;
        QStringList keys;
        for (const PromoKey& key : group.keys) {
            if (!key.unless.excludes(applicationName))
                keys << key.key;
        }
        result << keys;
    }
    return result;
}

} // namespace QMWidgets
