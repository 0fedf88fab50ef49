#pragma once
#include "storage/RecordSet.h"

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

// What the user had in hand in the record sets when the connection to the database server was
// lost: the row each one stood on, and each change or new row not written yet, with the values
// typed so far. Taken before the record sets are closed to connect again, and given back once
// they are open again, so that the user finds the same rows and posts the changes once more.
class PendingEdits {
public:
    // Notes what `sets` hold now; `sets` lists details before their masters. While something is
    // held, nothing is noted over it: connecting again may take several tries, and the record
    // sets are closed after the first.
    void take(const std::vector<RecordSet*>& sets);
    bool held() const { return held_; }
    // Moves each open record set back to the row it stood on and puts each change back in edit
    // or insert state with the values typed. A change whose row no longer exists is dropped, and
    // the user is told so. Forgets what was held.
    void restore();

private:
    struct Place {
        RecordSet* set;
        RecordSet::State state;
        QVariant key;                                     // the row's first field, as read
        std::vector<std::pair<QString, QVariant>> typed;  // fields changed or filled in
    };
    std::vector<Place> places_;
    bool held_ = false;
};
