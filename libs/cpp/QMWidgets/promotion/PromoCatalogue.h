#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace QMWidgets {

// How a requested product key is compared with a row's match text; every
// comparison is case-sensitive.
enum class PromoMatch { Equal, EndsWith, Contains };

// Leaves a group, or one key of a group, out of an arrangement when the
// running application's name contains the marker. An empty marker leaves
// nothing out.
struct PromoCondition {
    QString marker;
    // Search the lower-case name (true) or the name as it is (false).
    bool inLowerCaseName = true;

    bool excludes(const QString& applicationName) const;
};

// One application of the maker that the More menu can advertise.
struct PromoRow {
    QString matchText;
    PromoMatch match = PromoMatch::Equal;
    // Related applications that must not advertise this one.
    QStringList skipKeys;
    // The "appname=" value of the link; usually the match text.
    QString linkKey;
    // English, untranslated; "&&" stands for a literal ampersand.
    QString pitch;
    // Resource path of a 64 x 64 picture.
    QString icon;
};

struct PromoKey {
    PromoKey(const QString& key, const PromoCondition& unless = PromoCondition())
        : key(key)
        , unless(unless)
    {
    }
    QString key;
    PromoCondition unless;
};

struct PromoGroup {
    QList<PromoKey> keys;
    PromoCondition unless;
};

using PromoGroups = QList<PromoGroup>;

// The maker's applications and the arrangements of them by category, as
// configured for this build. The rows decide which entry a product key gives;
// the group lists decide which keys a category lists, in which groups.
class PromoCatalogue {
public:
    QList<PromoRow> rows;
    // Follows the instrument lists and the "music" list.
    PromoGroups shared;
    // By instrument word ("guitar", "bass", ...).
    QMap<QString, PromoGroups> instruments;
    // By category key: "graphics", "photo", "developer", "audio", "music".
    QMap<QString, PromoGroups> categories;

    // What this build ships: no rows and no groups, so every category ends up
    // with the closing "More Apps" entry alone.
    static PromoCatalogue shipped();

    // The running application's own key: its name in lower case without
    // "lite" and without spaces.
    static QString selfKey(const QString& applicationName);
    static bool matches(PromoMatch match, const QString& key, const QString& matchText);
    static QString linkFor(const PromoRow& row);

    // The row a product key takes in an application with the given self key,
    // or -1 when none does.
    int rowFor(const QString& key, const QString& ownKey) const;

    // The keys of every group that a category adds in an application of the
    // given name, in order; a group left out by its condition is absent, a
    // group whose keys all were left out stays as an empty list.
    QList<QStringList> groupsFor(const QString& category, const QString& applicationName) const;

    // The instrument word whose list the empty category takes, or an empty
    // text.
    static QString instrumentFor(const QString& applicationName);
};

} // namespace QMWidgets
