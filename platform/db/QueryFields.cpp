/*
 * Finds a query's fields by name, declares data and calculated fields while the query is closed,
 * and carries out writes to fields. Lookups use a name index built on demand; declaring or adding
 * a field marks it stale. A written value is coerced first, then goes either to the row whose
 * calculated fields are being computed or to the edit row, so `rows_` keeps the unedited values
 * that `oldValue` reads.
 */
#include "platform/db/Query.h"

#include "platform/db/QueryValues.h"

namespace db {

// ---------------------------------------------------------------- fields

Field* Query::lookupField(const QString& name) const {
    // The index covers `fields_` while the query is active and otherwise only declared or
    // calculated fields, so it must be rebuilt whenever that set changes. Where names are equal,
    // `try_emplace` keeps the first field.
    if (!fieldIndexValid_) {
        fieldIndex_.clear();
        if (active()) {
            for (Field* f : fields_)
                fieldIndex_.try_emplace(f->name_, f);
        } else {
            for (const auto& f : allFields_)
                if (f->declared_ || f->calculated_)
                    fieldIndex_.try_emplace(f->name_, f.get());
        }
        fieldIndexValid_ = true;
    }
    const auto it = fieldIndex_.find(name.trimmed());
    return it == fieldIndex_.end() ? nullptr : it->second;
}

Field* Query::findField(const QString& name) const {
    return lookupField(name);
}

Field& Query::fieldByName(const QString& name) const {
    Field* f = lookupField(name);
    if (f == nullptr)
        fail(QStringLiteral("Field '%1' not found").arg(name));
    return *f;
}

void Query::badFieldIndex(int index) const {
    fail(QStringLiteral("Field index %1 out of range (%2 fields)").arg(index).arg(fields_.size()));
}

Field& Query::declareField(const QString& name, DataType type) {
    if (active())
        fail(QStringLiteral("Cannot declare field '%1' on an open dataset").arg(name));
    for (const auto& f : allFields_) {
        // A data field already known by this name is reused, so references to it stay valid;
        // passing Unknown keeps the type it has.
        if (!f->calculated_ && sameName(f->name_, name)) {
            f->declared_ = true;
            fieldIndexValid_ = false;
            if (type != DataType::Unknown)
                f->type_ = type;
            return *f;
        }
    }
    allFields_.push_back(std::unique_ptr<Field>(new Field(this, name, type, 0, false)));
    allFields_.back()->declared_ = true;
    fieldIndexValid_ = false;
    return *allFields_.back();
}

Field& Query::addCalculatedField(const QString& name, DataType type, int size) {
    if (active())
        fail(QStringLiteral("Cannot add field '%1' to an open dataset").arg(name));
    // A data field that was not declared does not count as a duplicate here.
    for (const auto& f : allFields_)
        if (sameName(f->name_, name) && (f->calculated_ || f->declared_))
            fail(QStringLiteral("Duplicate field name '%1'").arg(name));
    allFields_.push_back(std::unique_ptr<Field>(new Field(this, name, type, size, true)));
    fieldIndexValid_ = false;
    return *allFields_.back();
}

void Query::writeField(Field& field, const QVariant& value) {
    if (field.index_ < 0)
        fail(QStringLiteral("Field '%1' is not part of the open dataset").arg(field.name_));
    const std::size_t col = static_cast<std::size_t>(field.column_);
    const QVariant v = coerce(field.type_, value);
    // While calculated fields are being computed, the value goes straight into that row, with no
    // state check, validation or notice.
    if (calcRow_ != nullptr) {
        if (!field.calculated_)
            fail(QStringLiteral("Field '%1' cannot be modified while calculating fields")
                     .arg(field.name_));
        calcRow_->values[col] = v;
        return;
    }
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert)
        fail(QStringLiteral("Dataset not in edit or insert mode"));
    if (field.calculated_ || field.readOnly_)
        fail(QStringLiteral("Field '%1' cannot be modified").arg(field.name_));
    QVariant& slot = editRow_->values[col];
    // The validation handler sees the new value already in the slot, so the old one is kept to put
    // back if it throws.
    QVariant previous = slot;
    slot = v;
    if (field.onValidate) {
        try {
            field.onValidate(field);
        } catch (...) {
            slot = previous;
            throw;
        }
    }
    modified_ = true;
    if (field.type_ == DataType::Blob)
        blobModified_[col] = true;
    // Calculated fields are recomputed before listeners and `onChange` run, so both read results
    // that fit the new value.
    if (hasCalcFields_)
        computeCalcFields(*editRow_);
    notify(DatasetEvent::FieldChanged, &field, current_);
    if (field.onChange)
        field.onChange(field);
}

QVariant Field::oldValue() const {
    if (column_ < 0)
        return {};
    const DatasetState state = query_->state_;
    if (calculated_)
        return value();
    if (state == DatasetState::Insert)
        return {};
    const int row = query_->current_;
    if (row < 0 || row >= static_cast<int>(query_->rows_.size()))
        return {};
    // An edit in progress lives in `editRow_`, so this row still holds the values from before it;
    // where `original` is set, it takes precedence.
    const Query::Row& r = *query_->rows_[static_cast<std::size_t>(row)];
    if (r.status == UpdateStatus::Inserted)
        return {};
    const std::size_t col = static_cast<std::size_t>(column_);
    if (r.original && col < r.original->size())
        return (*r.original)[col];
    return r.values[col];
}

} // namespace db
