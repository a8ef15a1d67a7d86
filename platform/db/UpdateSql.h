#pragma once
// The insert, modify and delete statements a dataset with cached updates applies for each
// pending change. Their parameters name fields of the dataset (the value after the change)
// or `OLD_` followed by a field name (the value before it), letter case ignored.

#include "platform/db/SqlText.h"

namespace db {

enum class UpdateKind { Modify, Insert, Delete };

class UpdateSql {
public:
    UpdateSql() = default;
    UpdateSql(const UpdateSql&) = delete;
    UpdateSql& operator=(const UpdateSql&) = delete;

    SqlText& modifySql() { return modify_; }
    SqlText& insertSql() { return insert_; }
    SqlText& deleteSql() { return delete_; }
    SqlText& sql(UpdateKind kind);
    const SqlText& sql(UpdateKind kind) const;

private:
    SqlText modify_;
    SqlText insert_;
    SqlText delete_;
};

} // namespace db
