#include "session/U_Erro.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteFileLocks.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "session/FormRegistry.h"

#include <QApplication>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>

#include <memory>

TF_Erro* F_Erro = nullptr;

namespace {

const QColor kNavy(0, 0, 128);

// The window's background: white with a soft band behind the icon and a thin frame, since
// the window has no border of its own.
QPixmap background(const QSize& size) {
    QPixmap picture(size);
    picture.fill(Qt::white);
    QPainter p(&picture);
    QLinearGradient band(0, 0, 0, size.height());
    band.setColorAt(0, QColor(222, 232, 247));
    band.setColorAt(1, QColor(190, 208, 236));
    p.fillRect(QRect(0, 0, 72, size.height()), band);
    p.setPen(kNavy);
    p.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
    return picture;
}

// Runs an anonymous block on its own query on the module's database.
void executaBloco(const QString& bloco) {
    db::Query q(QStringLiteral("Data_Base"));
    q.sql().add(bloco);
    q.execSql();
}

} // namespace

TF_Erro::TF_Erro(QWidget* owner) : ui::Form(owner) {
    setObjectName(QStringLiteral("F_Erro"));
    setComponentClass(this, "TF_Erro");
    setBorderStyle(ui::BorderStyle::None);
    setPosition(ui::Position::ScreenCenter);
    setFixedSize(480, 210);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    Image1 = new ui::Image(this, QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, width(), height());
    Image1->setStretch(true);
    Image1->setPicture(background(size()));

    Image2 = new ui::Image(this, QStringLiteral("Image2"));
    Image2->setGeometry(16, 20, 40, 40);
    // Its picture is looked up when the window is first shown (showEvent): on a desktop the
    // style finds it in the icon theme, a search of the theme's folders that the module's load
    // would otherwise pay although most sessions never show an error.

    Memo1 = new ui::Memo(this, QStringLiteral("Memo1"));
    Memo1->setGeometry(84, 18, 380, 140);
    Memo1->setReadOnly(true);
    Memo1->setBorder(false);
    ui::setFontColor(Memo1, kNavy);
    ui::setColor(Memo1, Qt::white);

    SpeedButton1 = new ui::SpeedButton(this, QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(389, 172, 75, 25);
    SpeedButton1->setFlat(true);
    ui::setFontBold(SpeedButton1);
    ui::setFontColor(SpeedButton1, kNavy);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->onClick = [this](QObject* sender) { SpeedButton1Click(sender); };

    PopupMenu1 = new ui::PopupMenu(this, QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addItem(QStringLiteral("Copiarinformaestcnicas1"), {});
    Copiarinformaestcnicas1->onClick = [this](QObject* sender) {
        Copiarinformaestcnicas1Click(sender);
    };
    Fechar1 = PopupMenu1->addItem(QStringLiteral("Fechar1"), {}, QStringLiteral("Enter"));
    Fechar1->onClick = [this](QObject* sender) { SpeedButton1Click(sender); };
    ui::setPopupMenu(Memo1, PopupMenu1);

    setTabOrder(Memo1, SpeedButton1);
    retranslateUi();
}

void TF_Erro::retranslateUi() {
    setCaption(tr("Mensagem"));
    SpeedButton1->setCaption(tr("&OK"));
    Copiarinformaestcnicas1->setCaption(tr("Copiar informações técnicas"));
    Fechar1->setCaption(tr("Fechar"));
}

void TF_Erro::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    ui::Form::changeEvent(event);
}

void TF_Erro::showEvent(QShowEvent* event) {
    if (Image2->picture().isNull())
        Image2->setPicture(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(40, 40));
    ui::Form::showEvent(event);
}

void TF_Erro::SpeedButton1Click(QObject*) {
    if (inModalLoop())
        setModalResult(ui::mrOk);
    else
        close();
}

QString TF_Erro::informacoesTecnicas() const {
    const QStringList lines{QStringLiteral("****** Mensagem Exibida ******"), Memo1->text(),
                            QString(), QStringLiteral("****** Mensagem Técnica ******"),
                            sMensagemTecnica};
    QString text;
    for (const QString& line : lines) {
        QString normalised = line;
        normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        normalised.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        text += normalised + QStringLiteral("\r\n");
    }
    return text;
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject*) {
    ui::setClipboardText(informacoesTecnicas());
}

void TF_Erro::mostra(const QString& mensagem) {
    Memo1->setText(mensagem);
    if (inModalLoop() || isVisible()) {
        // An error raised while the window is up (by one of its own handlers) cannot open
        // it a second time: show it as a plain message instead.
        ui::MessageDlg(mensagem, ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    showModal();
}

void TF_Erro::Translate(QObject*, const std::exception& E) {
    const QString mensagem = QString::fromUtf8(E.what());
    // The error ended the step that opened a transaction, if one is still open: undone here,
    // before the message goes on screen, so that it holds no lock while the storekeeper reads.
    if (db::Database* banco = db::Database::find(QStringLiteral("Data_Base"));
        banco && banco->inTransaction()) {
        try {
            banco->rollback();
        } catch (...) {
            // The error being reported is the one to show.
        }
    }

    if (mensagem.contains(QLatin1String("CTB_ONLINE"), Qt::CaseSensitive)) {
        try {
            processaContabilizacaoInconsistencia();
            return;
        } catch (const std::exception& falha) {
            // Listing the inconsistencies failed: the accounting error itself must still
            // reach the user, with the failure kept as technical information.
            sMensagemTecnica = mensagem + QStringLiteral("\n") + QString::fromUtf8(falha.what());
            mostra(mensagem);
            return;
        }
    }

    sMensagemTecnica = mensagem;
    // The session with the server is gone: there is no server to ask for a text, and what the
    // storekeeper needs to know is the module's to say. The data layer connects again at the
    // next step (Database::connection).
    const auto* erro = dynamic_cast<const db::DatabaseError*>(&E);
    if (erro && erro->errorClass() == db::ErrorClass::ConnectionLost) {
        // A session lost during the commit itself may have committed: the text does not
        // claim more than the server guarantees.
        mostra(tr("A conexão com o banco de dados foi perdida. A operação em andamento não foi "
                  "concluída: o banco de dados desfaz o que ela não chegou a confirmar. Confira "
                  "os dados e repita a operação; o módulo se conecta novamente ao banco de "
                  "dados."));
        return;
    }
    // The session was lost while the save committed and the server could not be asked
    // whether it landed: the storekeeper must not take it for undone, nor for saved. The data
    // layer keeps the doubt, so a repeated save asks the server first and never writes twice.
    if (erro && erro->errorClass() == db::ErrorClass::CommitUnconfirmed) {
        mostra(tr("A conexão com o banco de dados foi perdida enquanto a gravação era "
                  "confirmada, e não foi possível verificar se ela foi concluída. Confira a "
                  "requisição antes de repetir a gravação: ao repetir, o módulo verifica "
                  "primeiro se a gravação anterior foi concluída e nunca a grava duas vezes; "
                  "enquanto isso não puder ser verificado, nada é gravado. Se a gravação não "
                  "consta da requisição, saia sem gravar e digite os dados novamente."));
        return;
    }
    // Another session holds the record (a lock not granted within the wait the connection
    // allows, a deadlock): the statement undid itself and the save rolled back, so trying
    // again once the other user finishes works.
    if (erro && erro->errorClass() == db::ErrorClass::Busy) {
        mostra(tr("O registro está em uso por outro usuário e não pôde ser gravado agora. A "
                  "operação não foi concluída e nada dela foi gravado. Aguarde um momento e "
                  "repita a operação."));
        return;
    }
    // The database file itself stopped the operation (a full disk, a read-only folder, a
    // damaged file): there is no server text for it, and the storekeeper needs to know what
    // to do, in the session's language.
    if (const auto* erro = dynamic_cast<const db::DatabaseError*>(&E)) {
        if (const QString texto = falhaDoArquivo(db::fileFault(*erro)); !texto.isEmpty()) {
            mostra(texto);
            return;
        }
        // A rule of the module the server refused by its own code: the module says it.
        if (const QString texto = regraDoServidor(erro->sqlState()); !texto.isEmpty()) {
            mostra(texto);
            return;
        }
    }
    QString exibida;
    try {
        auto q = std::make_unique<db::Query>(QStringLiteral("Data_Base"));
        q->sql().add(QStringLiteral("select tavro.pkg_erro.mensagem_erro(:1) mensagem from dual"));
        // The server's error travels with its code and names, which the routine reads in
        // whatever language the server answers.
        q->paramByName(QStringLiteral("1"))
            .setAsString(erro ? QString::fromStdString(db::codedMessage(*erro)) : mensagem);
        q->open();
        exibida = q->fieldByName(QStringLiteral("mensagem")).asString();
    } catch (const std::exception& falha) {
        // Without the server's text the raw message is shown, so no error goes unseen; why
        // the server could not translate it stays in the technical information.
        exibida = mensagem;
        sMensagemTecnica = mensagem + QStringLiteral("\n") + QString::fromUtf8(falha.what());
    }
    mostra(exibida);
}

QString TF_Erro::falhaDoArquivo(db::FileFault falha) {
    switch (falha) {
    case db::FileFault::DiskFull:
        return tr("Não há espaço livre no disco do banco de dados. A operação não foi concluída "
                  "e nada dela foi gravado. Libere espaço no disco e repita a operação.");
    case db::FileFault::ReadOnly:
        return tr("O banco de dados não pode ser gravado: o arquivo ou a pasta em que ele está "
                  "é somente leitura. A operação não foi concluída e nada dela foi gravado. "
                  "Peça ao responsável pelo sistema o direito de gravar no arquivo e na pasta.");
    case db::FileFault::Damaged:
        return tr("O arquivo do banco de dados está danificado. A operação não foi concluída e "
                  "nada dela foi gravado; o módulo não grava mais nada nesse arquivo. Feche o "
                  "módulo e peça ao responsável pelo sistema que recupere o banco de dados de "
                  "uma cópia de segurança.");
    case db::FileFault::FilesMoved:
        return tr("Outro programa removeu ou substituiu os arquivos de trabalho do banco de "
                  "dados. A operação não foi concluída e nada dela foi gravado. Feche o módulo "
                  "e abra-o novamente para continuar.");
    case db::FileFault::CannotOpen:
        return tr("Não foi possível abrir os arquivos do banco de dados. A operação não foi "
                  "concluída e nada dela foi gravado. Confira se o arquivo e a pasta em que ele "
                  "está existem e podem ser gravados.");
    case db::FileFault::DiskError:
        return tr("O disco do banco de dados falhou ao ler ou gravar. A operação não foi "
                  "concluída e nada dela foi gravado. Verifique o disco e repita a operação.");
    case db::FileFault::None:
        break;
    }
    return {};
}

QString TF_Erro::regraDoServidor(const std::string& sqlState) {
    if (sqlState == "TV011")
        return tr("Operação não permitida: o usuário atual não tem permissão na empresa desta "
                  "requisição ou do almoxarifado.");
    if (sqlState == "TV012")
        return tr("Operação não permitida: o usuário atual não tem permissão para incluir "
                  "registros.");
    if (sqlState == "TV013")
        return tr("Operação não permitida: o usuário atual não tem permissão para alterar "
                  "registros.");
    if (sqlState == "TV014")
        return tr("Operação não permitida: o usuário atual não tem permissão para excluir "
                  "registros.");
    if (sqlState == "TV015")
        return tr("Operação não permitida. O usuário atual não possui permissão de requisitar "
                  "este produto !");
    if (sqlState == "TV016")
        return tr("Não é possível realizar esta operação com um material bloqueado !");
    if (sqlState == "TV017")
        return tr("Operação não permitida: uma requisição atendida não volta a ser não "
                  "atendida.");
    if (sqlState == "TV019")
        return tr("A quantidade não pode ser convertida para a unidade do material: a unidade "
                  "informada não é a do material nem tem conversão para ela.");
    return {};
}

void TF_Erro::processaContabilizacaoInconsistencia() {
    executaBloco(QStringLiteral("BEGIN") +
                 QStringLiteral("  TAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") +
                 QStringLiteral("END;"));

    // The list lives in the forms library above this one; it is reached by its registered
    // name and its data source, so this layer does not link upwards.
    std::exception_ptr falha;
    const session::FormFactory* lista =
        session::findForm(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    ui::Form* janela = nullptr;
    try {
        if (!lista)
            throw std::runtime_error("a lista de inconsistências contábeis não faz parte desta "
                                     "instalação do módulo");
        janela = lista->create(nullptr);
        auto* fonte = janela->findChild<ui::DataSource*>(QStringLiteral("DS_Inconsistencia"));
        if (!fonte || !fonte->dataSet())
            throw std::logic_error("a lista de inconsistências contábeis não tem dados");
        db::Query& q = *fonte->dataSet();
        q.close();
        q.open();
        if (!q.isEmpty())
            janela->showModal();
    } catch (...) {
        falha = std::current_exception();
    }

    if (janela) {
        if (lista->forget)
            lista->forget();
        janela->free();
    }
    try {
        executaBloco(
            QStringLiteral("BEGIN") +
            QStringLiteral("  TAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;") +
            QStringLiteral("  DELETE TAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO;") +
            QStringLiteral("END;"));
    } catch (...) {
        // The first failure is the one that explains what went wrong.
        if (!falha)
            throw;
    }
    if (falha)
        std::rethrow_exception(falha);
}

void TF_Erro::avisaGravacaoConfirmada(db::Database::LostCommitNotice aviso) {
    QString texto;
    switch (aviso) {
    case db::Database::LostCommitNotice::Confirmed:
        texto = tr("A conexão com o banco de dados foi perdida enquanto a gravação era "
                   "confirmada, mas o banco de dados confirmou que ela foi concluída: os dados "
                   "estão gravados. O módulo se conectou novamente ao banco de dados.");
        break;
    case db::Database::LostCommitNotice::ConfirmedOnRepeat:
        texto = tr("A gravação anterior, que não pôde ser verificada quando a conexão com o "
                   "banco de dados foi perdida, foi concluída e não foi enviada novamente; o "
                   "registro está gravado como está agora.");
        break;
    }
    ui::MessageDlg(texto, ui::MsgDlgType::Information, ui::mbOK);
}
