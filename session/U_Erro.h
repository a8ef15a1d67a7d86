#pragma once
// The message window every unhandled error ends in. Translate asks the database for the
// text to show the user and keeps the raw text as technical information that can be
// copied; an error of the online accounting instead lists the accounting inconsistencies
// the server recorded for it.

#include "platform/db/Database.h"
#include "platform/db/SqliteFileLocks.h"
#include "platform/ui/Form.h"

#include <QString>

#include <exception>

namespace ui {
class Image;
class Memo;
class MenuItem;
class PopupMenu;
class SpeedButton;
} // namespace ui

class TF_Erro : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* owner = nullptr);

    ui::Image* Image1;
    ui::Image* Image2;
    ui::Memo* Memo1;
    ui::SpeedButton* SpeedButton1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Copiarinformaestcnicas1;
    ui::MenuItem* Fechar1;

    // The application's handler of every exception that escapes an event handler.
    void Translate(QObject* Sender, const std::exception& E);

    void SpeedButton1Click(QObject* Sender);
    void Copiarinformaestcnicas1Click(QObject* Sender);

    // The raw text of the last error shown.
    const QString& mensagemTecnica() const { return sMensagemTecnica; }
    // The five-line text the copy command puts on the clipboard.
    QString informacoesTecnicas() const;

    // What the storekeeper is told when the database file itself stopped an operation, in
    // the session's language (empty for db::FileFault::None).
    static QString falhaDoArquivo(db::FileFault falha);
    // The sentence for a rule the PostgreSQL server enforced for the storekeeper's login
    // (SQLSTATE TV011 to TV019: rights, company, material group, block, served state, unit), in
    // the session's language; empty for any other error.
    static QString regraDoServidor(const std::string& sqlState);
    // Tells the storekeeper, once, that a save whose connection was lost while it committed
    // did land (the data layer asked the server), in the session's language.
    static void avisaGravacaoConfirmada(db::Database::LostCommitNotice aviso);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslateUi();
    void mostra(const QString& mensagem);
    void processaContabilizacaoInconsistencia();

    QString sMensagemTecnica;
};

// The shared instance, alive from load to LibExit.
extern TF_Erro* F_Erro;
