#pragma once

#include <QtGlobal>

// Memory shared out among pieces of work that run at once (photos being
// exported, thumbnails being decoded): each piece is charged what it is
// predicted to hold before it starts, the charges of the pieces under way
// stay within the limit together, and a piece that costs more than the
// limit on its own runs with nothing beside it, so it still runs.
//
// Not locked: its owner calls it under the lock that guards its own
// scheduling.
class ByteBudget {
public:
    explicit ByteBudget(qint64 limit = 1) { setLimit(limit); }

    void setLimit(qint64 bytes) { limitBytes = qMax<qint64>(1, bytes); }
    qint64 limit() const { return limitBytes; }

    // More than the limit: runs alone.
    bool exceeds(qint64 cost) const { return cost > limitBytes; }
    // Whether a piece of `cost` may start beside the pieces holding a
    // charge now.
    bool admits(qint64 cost) const
    {
        return holders == 0 || (!aloneHeld && !exceeds(cost) && taken + cost <= limitBytes);
    }
    void take(qint64 cost)
    {
        ++holders;
        taken += cost;
        aloneHeld = aloneHeld || exceeds(cost);
    }
    void give(qint64 cost)
    {
        --holders;
        taken -= cost;
        // A piece over the limit is only ever held alone.
        if (holders == 0)
            aloneHeld = false;
    }
    void clear()
    {
        holders = 0;
        taken = 0;
        aloneHeld = false;
    }

    qint64 charged() const { return taken; }
    int pieces() const { return holders; }

private:
    qint64 limitBytes = 1;
    qint64 taken = 0;
    int holders = 0;
    bool aloneHeld = false;
};
