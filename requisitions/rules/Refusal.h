#pragma once
// What a rule of the requisition says when it refuses: the message, its kind and the field
// the storekeeper corrects. The rules know no window; the window that asked shows the
// message, puts the focus on its control for the field and stops the step silently.

#include <QString>

#include <optional>

namespace rules {

enum class Kind { Warning, Error, Information };

// The field a refusal is about, as the windows know it: each window maps it to its control.
enum class Field {
    None,
    Quantity,  // the item's typed quantity
    Material,  // the item's material
    Asset,     // the item's asset
    Warehouse, // the item's warehouse
    Date,      // the header's date
    Requester, // the header's requester
};

// An empty message refuses silently: what the storekeeper needs to know was said already.
struct Refusal {
    QString message;
    Kind kind = Kind::Error;
    Field field = Field::None;
    // Set: the message goes in a message box with this title and the kind's icon, instead of
    // the plain message dialog.
    QString title;
};

// No value: the rule passes.
using Outcome = std::optional<Refusal>;

} // namespace rules
