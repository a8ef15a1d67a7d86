#pragma once
// Fixtures shared by the session, module and host tests: an in-memory suite database with
// the demo data, and a dialogs service that records every message and answers OK.

#include "platform/db/Connection.h"
#include "platform/db/SqliteConnection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "suite/Demo.h"
#include "suite/Suite.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <vector>

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace tavro_test {

// Opens a private in-memory suite database with the demo story. `options` are extra
// connection options ("clock_offset=10800").
inline std::unique_ptr<db::Connection> openDemo(const QString& options = {}) {
    suite::install();
    QString text = QStringLiteral("sqlite::memory:?user=ALMOX1");
    if (!options.isEmpty())
        text += QLatin1Char('&') + options;
    auto connection = db::Connection::open(text);
    auto* sqlite = dynamic_cast<db::SqliteConnection*>(connection.get());
    if (!sqlite)
        throw std::logic_error("the demo database needs the SQLite driver");
    suite::createDatabase(sqlite->handle());
    suite::loadDemo(sqlite->handle(), QDate::currentDate());
    return connection;
}

// Counts the rows a statement returns.
inline int countRows(db::Connection& connection, const QString& statement,
                     const db::BoundParams& params = {}) {
    auto cursor = connection.query(statement, params);
    std::vector<QVariant> row;
    int rows = 0;
    while (cursor->fetch(row))
        ++rows;
    return rows;
}

// The first value of the first row, or an invalid QVariant.
inline QVariant scalar(db::Connection& connection, const QString& statement,
                       const db::BoundParams& params = {}) {
    auto cursor = connection.query(statement, params);
    std::vector<QVariant> row;
    return cursor->fetch(row) && !row.empty() ? row.front() : QVariant();
}

struct Message {
    QString text;
    ui::MsgDlgType type;
    ui::MsgDlgButtons buttons;
};

// Records every message and answers with the first button offered (OK for OK-only).
class RecordingDialogs : public ui::Dialogs {
public:
    RecordingDialogs() { previous_ = ui::setDialogs(this); }
    ~RecordingDialogs() override { ui::setDialogs(previous_); }

    std::vector<Message> messages;

    ui::ModalResult messageDlg(const QString& text, ui::MsgDlgType type,
                               ui::MsgDlgButtons buttons) override {
        messages.push_back({text, type, buttons});
        return (buttons & ui::mbOK) ? ui::mrOk : ui::mrYes;
    }
    ui::ModalResult messageBox(const QString& text, const QString&, ui::MsgIcon,
                               ui::MsgDlgButtons buttons) override {
        messages.push_back({text, ui::MsgDlgType::Custom, buttons});
        return ui::mrOk;
    }
    std::optional<QString> inputQuery(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }

private:
    ui::Dialogs* previous_ = nullptr;
};

// Replaces the modal-show function while it lives; restores the previous one after.
class ModalHook {
public:
    explicit ModalHook(ui::ModalHook hook) { previous_ = ui::setModalHook(std::move(hook)); }
    ~ModalHook() { ui::setModalHook(previous_); }
    ModalHook(const ModalHook&) = delete;
    ModalHook& operator=(const ModalHook&) = delete;

private:
    ui::ModalHook previous_;
};

} // namespace tavro_test
