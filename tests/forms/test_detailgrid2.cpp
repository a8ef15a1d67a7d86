// The record edit form, editing units of measure of the demo database held by a caller's
// query with cached updates.

#include "forms/C_DetailGrid2.h"
#include "tests/requisitions/RequisitionFixture.h"

#include "platform/ui/DataControls.h"
#include "platform/ui/Grids.h"

namespace {

// The caller's side: the dataset, its update statements and a validation.
struct Unidades {
    // The query is wired to its update statements before anything opens it. With cached updates a
    // post stays in memory, and a save sends it through the insert, update or delete text below.
    Unidades() {
        Q.setName(QStringLiteral("Q_Unidade"));
        Q.sql().add(QStringLiteral(
            "SELECT CODIGO_UNIDADE_MEDIDA, DESCRICAO FROM TAVRO_MAT.UNIDADE_MEDIDA"));
        Q.sql().add(QStringLiteral(" ORDER BY CODIGO_UNIDADE_MEDIDA"));
        Q.setCachedUpdates(true);
        Q.setUpdateObject(&U);
        U.insertSql().add(
            QStringLiteral("insert into TAVRO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, "
                           "DESCRICAO) values (:CODIGO_UNIDADE_MEDIDA, :DESCRICAO)"));
        // The row is found by OLD_CODIGO_UNIDADE_MEDIDA, the code it was read with, and only
        // DESCRICAO is written.
        U.modifySql().add(
            QStringLiteral("update TAVRO_MAT.UNIDADE_MEDIDA set DESCRICAO = :DESCRICAO "
                           "where CODIGO_UNIDADE_MEDIDA = :OLD_CODIGO_UNIDADE_MEDIDA"));
        U.deleteSql().add(QStringLiteral("delete from TAVRO_MAT.UNIDADE_MEDIDA where "
                                         "CODIGO_UNIDADE_MEDIDA = :OLD_CODIGO_UNIDADE_MEDIDA"));
        // Trimming makes a text of blanks such as "   " count as empty. Abort stops the post, so
        // the record is still in edit and the typed text is kept.
        Q.events.beforePost = [](db::Query& q) {
            if (q.fieldByName(QStringLiteral("DESCRICAO")).asString().trimmed().isEmpty()) {
                ui::MessageDlg(QString::fromUtf8("Informe a descrição!"),
                               ui::MsgDlgType::Information, ui::mbOK);
                ui::Abort();
            }
        };
    }
    db::Query Q;
    db::UpdateSql U;
};

// A small concrete form over the tested base: two edits and a grid share one source, while saidas
// and recusaSaida let a test count the exit steps and refuse them.
class Editor : public TF_DetailGrid2 {
public:
    Editor(QWidget* owner, db::Query* q) : TF_DetailGrid2(owner) {
        setObjectName(QStringLiteral("F_Editor"));
        // The query is borrowed from the caller and has to outlive the form; TearDown frees the
        // form first for that reason.
        DS = new ui::DataSource(this, QStringLiteral("DS"), q);
        // With automatic edit off, typing is not what opens the record; the tests rely on
        // AlteraRegistro and NovoRegistro to put it in edit or insert.
        DS->setAutoEdit(false);
        DBEdit1 = new ui::DBEdit(this, QStringLiteral("DBEdit1"));
        DBEdit1->setDataSource(DS);
        DBEdit1->setDataField(QStringLiteral("CODIGO_UNIDADE_MEDIDA"));
        DBEdit1->setGeometry(10, 50, 80, 22);
        DBEdit2 = new ui::DBEdit(this, QStringLiteral("DBEdit2"));
        DBEdit2->setDataSource(DS);
        DBEdit2->setDataField(QStringLiteral("DESCRICAO"));
        DBEdit2->setGeometry(100, 50, 200, 22);
        DBEdit2->onExit = [this](QObject*) {
            // Counted before the refusal is decided, so a refused exit counts as well.
            ++saidas;
            if (recusaSaida) {
                ui::MessageDlg(QStringLiteral("recusada"), ui::MsgDlgType::Error, ui::mbOK);
                ui::Abort();
            }
        };
        DBGrid1 = new ui::DBGrid(this, QStringLiteral("DBGrid1"));
        DBGrid1->setDataSource(DS);
        DBGrid1->addColumn(QStringLiteral("CODIGO_UNIDADE_MEDIDA"));
        DBGrid1->addColumn(QStringLiteral("DESCRICAO"));
        // The code column appears a second time to give the grid indexes 0 to 2; the Enter test
        // starts on 2 and expects 0.
        DBGrid1->addColumn(QStringLiteral("CODIGO_UNIDADE_MEDIDA"));
        DBGrid1->columnsChanged();
        DBGrid1->setGeometry(10, 80, 300, 120);
    }
    void FormShow(QObject* s) override {
        // Set before the base runs so that it is known while the form is being shown. The Enter
        // test then finds the focus in DBEdit2, although DBEdit1 was created first.
        FirstTabField = DBEdit2;
        TF_DetailGrid2::FormShow(s);
    }
    ui::DataSource* DS;
    ui::DBEdit* DBEdit1;
    ui::DBEdit* DBEdit2;
    ui::DBGrid* DBGrid1;
    int saidas = 0;
    bool recusaSaida = false;
};

class RecordEditForm : public reqtest::DemoDatabase {
protected:
    // The base fixture comes first because the query needs its database. The editor receives a
    // query that is already open, and each test gets a new pair of both.
    void SetUp() override {
        reqtest::DemoDatabase::SetUp();
        unidades = std::make_unique<Unidades>();
        unidades->Q.open();
        editor = ui::Form::create<Editor>(nullptr, &unidades->Q);
    }
    // The form goes first and the event loop is settled before the query is destroyed, since the
    // form's source still points to that query.
    void TearDown() override {
        editor->free();
        uitest::settle();
        unidades.reset();
    }
    // Reads the table with a statement of its own, so it returns what is stored and not what waits
    // in the cache. A row that does not exist gives an empty text, which the delete test uses.
    QString descricaoNoBanco(const char* unidade) {
        return valor(QStringLiteral("SELECT DESCRICAO FROM TAVRO_MAT.UNIDADE_MEDIDA WHERE "
                                    "CODIGO_UNIDADE_MEDIDA = '%1'")
                         .arg(QString::fromLatin1(unidade)))
            .toString();
    }
    // A failed ASSERT leaves only this helper: the calling test is marked as failed but goes on
    // from whatever record is current.
    void vaiPara(const char* unidade) {
        ASSERT_TRUE(unidades->Q.locate(QStringLiteral("CODIGO_UNIDADE_MEDIDA"),
                                       QString::fromLatin1(unidade)));
    }
    // Types into an edit and leaves it, so that the text goes into the field.
    void digita(ui::DBEdit* edit, const QString& texto) {
        // Selecting everything makes the typed text replace the old value instead of adding to it.
        // The Tab at the end also runs the edit's onExit.
        edit->setFocus();
        edit->selectAll();
        uitest::typeText(texto);
        uitest::pressKey(Qt::Key_Tab);
    }
    db::Query& q() { return unidades->Q; }

    std::unique_ptr<Unidades> unidades;
    Editor* editor = nullptr;
};

TEST_F(RecordEditForm, ClosePromptAnswers) {
    const QString prompt = QStringLiteral("Dados alterados. Deseja gravar o registro?");
    vaiPara("KG");
    // The steps run while the form is open inside AlteraRegistro or NovoRegistro, so they are
    // queued before the call that opens it.
    uitest::ModalScript modal;

    // Untouched: no prompt.
    modal.then([&](ui::Form&) { uitest::click(editor->B_Sair); });
    editor->AlteraRegistro(&q());
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // Cancel keeps the form open and the change; No then drops it.
    modal.then([&](ui::Form&) {
        digita(editor->DBEdit2, QStringLiteral("QUILO"));
        // The answer has to be ready before the click, because the prompt appears while the click
        // is being handled.
        dialogs.answer(ui::mrCancel);
        uitest::click(editor->B_Sair);
        uitest::settle();
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(q().state(), db::DatasetState::Edit);
        EXPECT_EQ(q().fieldByName(QStringLiteral("DESCRICAO")).asString(), QStringLiteral("QUILO"));
        dialogs.answer(ui::mrNo);
        uitest::click(editor->B_Sair);
    });
    editor->AlteraRegistro(&q());
    // Two prompts, one answered with Cancel and one with No. The first, untouched opening added
    // none to the list.
    EXPECT_EQ(dialogs.texts(), (QStringList{prompt, prompt}));
    EXPECT_EQ(q().state(), db::DatasetState::Browse);
    EXPECT_EQ(q().fieldByName(QStringLiteral("DESCRICAO")).asString(),
              QStringLiteral("QUILOGRAMA"));
    EXPECT_EQ(descricaoNoBanco("KG"), QStringLiteral("QUILOGRAMA"));

    // Yes saves.
    dialogs.clear();
    modal.then([&](ui::Form&) {
        digita(editor->DBEdit2, QStringLiteral("QUILO"));
        dialogs.answer(ui::mrYes);
        uitest::click(editor->B_Sair);
    });
    editor->AlteraRegistro(&q());
    EXPECT_EQ(dialogs.texts(), QStringList{prompt});
    EXPECT_EQ(descricaoNoBanco("KG"), QStringLiteral("QUILO"));
    // A successful save leaves neither a cached change nor an open transaction behind.
    EXPECT_FALSE(q().updatesPending());
    EXPECT_FALSE(database->inTransaction());
}

TEST_F(RecordEditForm, FailedSavesKeepTheRecordInEditWithNoTransaction) {
    vaiPara("KG");
    uitest::ModalScript modal;
    modal.then([&](ui::Form&) {
        // The validation refuses: its message only, form open, input kept.
        digita(editor->DBEdit2, QStringLiteral("   "));
        uitest::click(editor->B_Grava);
        uitest::settle();
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8("Informe a descrição!")});
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(q().state(), db::DatasetState::Edit);
        EXPECT_FALSE(database->inTransaction());
        // The refused text is still an unsaved change, so leaving brings up the close prompt and
        // needs an answer.
        dialogs.answer(ui::mrNo);
        uitest::click(editor->B_Sair);
    });
    editor->AlteraRegistro(&q());
    EXPECT_EQ(descricaoNoBanco("KG"), QStringLiteral("QUILOGRAMA"));

    // The database refuses (a key that exists): the error is shown, the insert stays cached
    // and in edit, and nothing was written.
    dialogs.clear();
    // The count is taken before the attempt and compared after it, which shows that the refused
    // insert left no row.
    const QVariant antes = valor(QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.UNIDADE_MEDIDA"));
    modal.then([&](ui::Form&) {
        digita(editor->DBEdit1, QStringLiteral("KG"));
        digita(editor->DBEdit2, QStringLiteral("OUTRO QUILO"));
        uitest::click(editor->B_Grava);
        uitest::settle();
        EXPECT_EQ(dialogs.messages().size(), 1u);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(q().state(), db::DatasetState::Edit);
        // Unlike the validation case, the post got as far as the cache here and failed when it was
        // applied; the change must survive there for the user to correct it.
        EXPECT_TRUE(q().updatesPending());
        EXPECT_FALSE(database->inTransaction());
        EXPECT_EQ(q().fieldByName(QStringLiteral("DESCRICAO")).asString(),
                  QStringLiteral("OUTRO QUILO"));
        dialogs.answer(ui::mrNo);
        uitest::click(editor->B_Sair);
    });
    editor->NovoRegistro(&q());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.UNIDADE_MEDIDA")), antes);
    // Answering No also removes the cached insert, so a later save cannot send it again.
    EXPECT_FALSE(q().updatesPending());
}

TEST_F(RecordEditForm, ReadOnlyModeLocksUntilTheNextNewRecord) {
    editor->Modifica1->setEnabled(false); // a state of its own, to be given back as it was
    // The editor already exists at this point, so the lock seen below has to come from the
    // permission being read at opening and not at creation.
    executa(QStringLiteral("UPDATE TAVRO.USUARIO SET NO_UPDATE = 1 WHERE USERNAME = 'ALMOX1'"));
    vaiPara("KG");
    uitest::ModalScript modal;
    // Shared by both read-only openings. It ends by clicking B_Sair, without which AlteraRegistro
    // would not return.
    auto bloqueado = [&](ui::Form&) {
        EXPECT_FALSE(editor->B_Novo->isEnabled());
        EXPECT_FALSE(editor->B_Grava->isEnabled());
        EXPECT_TRUE(editor->B_Sair->isEnabled());
        for (ui::MenuItem* m :
             {editor->Novo1, editor->Grava1, editor->Adiciona1, editor->Modifica1, editor->Exclui1})
            EXPECT_FALSE(m->isEnabled()) << m->objectName().toStdString();
        EXPECT_TRUE(editor->Sair1->isEnabled());
        EXPECT_TRUE(editor->DBGrid1->readOnly());
        // Typing is possible, saving is not, and closing asks nothing.
        digita(editor->DBEdit2, QStringLiteral("QUILO"));
        EXPECT_EQ(q().fieldByName(QStringLiteral("DESCRICAO")).asString(), QStringLiteral("QUILO"));
        uitest::click(editor->B_Sair);
    };
    modal.then(bloqueado);
    editor->AlteraRegistro(&q());
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(q().fieldByName(QStringLiteral("DESCRICAO")).asString(),
              QStringLiteral("QUILOGRAMA"));
    EXPECT_FALSE(q().updatesPending());

    // A second read-only opening still remembers the states from before the first.
    modal.then(bloqueado);
    editor->AlteraRegistro(&q());

    // Lifting the restriction and opening a new record gives the states back. Modifica1 stays
    // disabled because it was so before the first lock, while the others return to enabled.
    executa(QStringLiteral("UPDATE TAVRO.USUARIO SET NO_UPDATE = 0 WHERE USERNAME = 'ALMOX1'"));
    modal.then([&](ui::Form&) {
        EXPECT_TRUE(editor->B_Novo->isEnabled());
        EXPECT_TRUE(editor->B_Grava->isEnabled());
        EXPECT_TRUE(editor->Novo1->isEnabled());
        EXPECT_TRUE(editor->Grava1->isEnabled());
        EXPECT_TRUE(editor->Adiciona1->isEnabled());
        EXPECT_FALSE(editor->Modifica1->isEnabled());
        EXPECT_FALSE(editor->DBGrid1->readOnly());
        uitest::click(editor->B_Sair);
    });
    editor->NovoRegistro(&q());
    // Proves that each queued step ran; a form that never opened would leave its checks unexecuted
    // without failing them.
    EXPECT_EQ(modal.pending(), 0u);
}

TEST_F(RecordEditForm, DeleteAsksFirstAndCommitsWithTheHook) {
    executa(QStringLiteral("INSERT INTO TAVRO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, "
                           "DESCRICAO) VALUES ('ZZ', 'TESTE')"));
    // The row was inserted behind the open query, so it is read again before locate can find it.
    q().close();
    q().open();
    vaiPara("ZZ");
    std::vector<bool> ganchos;
    // The hook runs inside the transaction, before the commit, and its argument is true for a
    // deletion.
    editor->OnCommit = [&](bool exclusao) {
        EXPECT_TRUE(database->inTransaction());
        ganchos.push_back(exclusao);
    };

    dialogs.answer(ui::mrNo);
    editor->ExcluiRegistro(&q());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja excluir registro?")});
    EXPECT_FALSE(database->inTransaction());
    EXPECT_TRUE(ganchos.empty());
    EXPECT_EQ(descricaoNoBanco("ZZ"), QStringLiteral("TESTE"));

    dialogs.answer(ui::mrYes);
    editor->ExcluiRegistro(&q());
    // One entry means that the hook ran once, for the confirmed deletion only; the refused one
    // left the list empty.
    EXPECT_EQ(ganchos, std::vector<bool>{true});
    EXPECT_TRUE(descricaoNoBanco("ZZ").isEmpty());
    EXPECT_FALSE(q().updatesPending());
    EXPECT_FALSE(database->inTransaction());
}

TEST_F(RecordEditForm, SaveRunsThePendingExitStepOnceAndItsRefusalStopsTheSave) {
    vaiPara("KG");
    uitest::ModalScript modal;
    modal.then([&](ui::Form&) {
        // A speed button takes no focus: the save itself runs the exit step.
        editor->recusaSaida = true;
        editor->DBEdit2->setFocus();
        editor->DBEdit2->selectAll();
        uitest::typeText(QStringLiteral("QUILO"));
        // Reset just before the click, so that the count covers this save alone.
        editor->saidas = 0;
        uitest::click(editor->B_Grava);
        uitest::settle();
        EXPECT_EQ(editor->saidas, 1);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("recusada")});
        EXPECT_EQ(q().state(), db::DatasetState::Edit);
        // The refusal leaves the focus where the correction has to be made, and the second click
        // then runs the exit step again.
        EXPECT_EQ(uitest::focused(), editor->DBEdit2);

        editor->recusaSaida = false;
        editor->saidas = 0;
        uitest::click(editor->B_Grava);
        EXPECT_EQ(editor->saidas, 1);
    });
    editor->AlteraRegistro(&q());
    EXPECT_EQ(descricaoNoBanco("KG"), QStringLiteral("QUILO"));
}

TEST_F(RecordEditForm, EnterMovesToTheNextFieldAndWrapsTheGridColumns) {
    vaiPara("KG");
    uitest::ModalScript modal;
    modal.then([&](ui::Form&) {
        EXPECT_EQ(uitest::focused(), editor->DBEdit2);
        editor->DBEdit1->setFocus();
        uitest::pressKey(Qt::Key_Return);
        EXPECT_EQ(uitest::focused(), editor->DBEdit2);

        editor->DBGrid1->setFocus();
        // Index 2 is the last column, so Enter goes back to 0 and the focus stays in the grid
        // instead of moving to the next control.
        editor->DBGrid1->setSelectedIndex(2);
        uitest::pressKey(Qt::Key_Return);
        EXPECT_EQ(editor->DBGrid1->selectedIndex(), 0);
        EXPECT_EQ(uitest::focused(), editor->DBGrid1);
        uitest::click(editor->B_Sair);
    });
    editor->AlteraRegistro(&q());
}

} // namespace
