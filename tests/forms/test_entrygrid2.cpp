// The browse form, through a small list of units of measure on the demo database, and its
// listing through a list of materials.

#include "forms/C_EntryGrid2.h"
#include "forms/U_Listagem.h"
#include "tests/requisitions/RequisitionFixture.h"
#include "tests/support/PdfText.h"

#include "platform/db/StatementObserver.h"
#include "platform/lang/LangDispatcher.h"
#include "platform/ui/DataControls.h"

#include <QHeaderView>
#include <QLocale>
#include <QRegularExpression>

namespace {

// A small browse form over the tested base: a query with one parameter, a grid that sorts on title
// clicks, and an edit below it that gives Enter somewhere to go.
class Lista : public TF_EntryGrid2 {
public:
    explicit Lista(QWidget* owner) : TF_EntryGrid2(owner) {
        setObjectName(QStringLiteral("F_Lista"));
        setCaption(QStringLiteral("Unidades"));
        Q.setName(QStringLiteral("Q"));
        Q.sql().add(QStringLiteral("SELECT CODIGO_UNIDADE_MEDIDA, DESCRICAO"));
        Q.sql().add(QStringLiteral("  FROM TAVRO_MAT.UNIDADE_MEDIDA"));
        // The parameter lets the filter test check that its value survives when the statement is
        // replaced.
        Q.sql().add(QStringLiteral(" WHERE DESCRICAO LIKE :FILTRO"));
        Q.setCachedUpdates(true);
        Q.setUpdateObject(&U);
        // The refresh test compares these lines before and after, so they have to be more than an
        // empty text for the comparison to mean something.
        U.modifySql().add(
            QStringLiteral("update TAVRO_MAT.UNIDADE_MEDIDA set DESCRICAO = :DESCRICAO"));
        U.modifySql().add(
            QStringLiteral(" where CODIGO_UNIDADE_MEDIDA = :OLD_CODIGO_UNIDADE_MEDIDA"));
        DS = new ui::DataSource(this, QStringLiteral("DS"), &Q);
        G = new ui::DBGrid(this, QStringLiteral("G"));
        G->setDataSource(DS);
        G->addColumn(QStringLiteral("CODIGO_UNIDADE_MEDIDA"), QStringLiteral("Unidade"));
        G->addColumn(QStringLiteral("DESCRICAO"), QString::fromUtf8("Descrição"));
        G->columnsChanged();
        ui::setAlign(G, ui::Align::Client);
        // Title clicks reach the base through this link; the filter test triggers it by emitting
        // the header's signal.
        G->onTitleClick = [this](ui::GridColumn* c) { OnCliqueTitulo(c); };
        E = new ui::Edit(this, QStringLiteral("E"));
        ui::setAlign(E, ui::Align::Bottom);
    }
    // Q is a member and is destroyed before the base class part of the form, which owns the
    // source. The source lets go of it here, or it would be left pointing to a dead query.
    ~Lista() override { DS->setDataSet(nullptr); }
    // The main table and the parameter are ready before the form is shown. Nothing in this class
    // opens the query: the base does that, and the permission test checks it with Q.active(). Grid
    // is left unset, which the print test relies on.
    void FormCreate(QObject* s) override {
        TF_EntryGrid2::FormCreate(s);
        MainTable = &Q;
        Q.paramByName(QStringLiteral("FILTRO")).setAsString(QStringLiteral("%"));
    }

    db::Query Q;
    db::UpdateSql U;
    ui::DataSource* DS;
    ui::DBGrid* G;
    ui::Edit* E;
};

// Stands in for the filter builder: records what it was given and answers from the test.
class FiltroDeTeste : public IFiltroGlobal {
public:
    // What one call of Filtro was given, copied at the moment of the call.
    struct Chamada {
        QString sqlMainTable, criterio, condicaoExtra;
        QStringList ordem;
        bool oculto = false;
    };
    // The members below are static because the form gets its dialog from the factory and the test
    // never holds the instance. Their values last from one test to the next, so a test sets what
    // it needs first.
    static inline std::vector<Chamada> chamadas;
    // Must be set before a filter runs: calling an empty std::function throws.
    static inline std::function<QString(db::Query*)> resultado;
    static inline QString novoCriterio;
    static inline QStringList novaOrdem;
    static inline QString condicaoFinal;

    void setCriterio(const QString& c) override { criterio_ = c; }
    void setOrdem(const QStringList& o) override { ordem_ = o; }
    QString Filtro(db::Query* query, bool oculto) override {
        // Recorded before CONDICAO_EXTRA can be replaced below, so the entry shows the condition
        // that came in and not the one handed back.
        chamadas.push_back({SQL_MAINTABLE, criterio_, CONDICAO_EXTRA, ordem_, oculto});
        parametros_.clear();
        // The values are taken while the query still has its old statement. The caller can read
        // them from ParametersValues and give them to the new one.
        for (int i = 0; i < query->paramCount(); ++i)
            parametros_.push_back(
                {query->param(i).value(), query->param(i).name(), query->param(i).dataType()});
        // A null text means that the condition is left alone; an empty text that is not null would
        // replace it.
        if (!condicaoFinal.isNull())
            CONDICAO_EXTRA = condicaoFinal;
        return resultado(query);
    }
    std::vector<Parametro> ParametersValues() const override { return parametros_; }
    // Returns the test's value and not the one passed to setCriterio, as if the user had chosen
    // another filter in the dialog.
    QString criterio() const override { return novoCriterio; }
    QStringList ordem() const override { return novaOrdem; }

private:
    QString criterio_;
    QStringList ordem_;
    std::vector<Parametro> parametros_;
};

class BrowseForm : public reqtest::DemoDatabase {
protected:
    // Both hooks are global and may hold lambdas over a finished test's local variables, so they
    // are emptied before anything else. The list is null when the test never opened it or has
    // already freed it.
    void TearDown() override {
        setFiltroGlobalFactory({});
        setListagemPreview({});
        if (lista)
            lista->free();
        uitest::settle();
    }
    // Overwrites the pointer, so an earlier list must be freed first, as the permission loop does.
    // The window is made active so that simulated keys reach it.
    Lista* abreLista() {
        lista = ui::Form::create<Lista>(nullptr);
        uitest::showActive(lista);
        return lista;
    }
    QStringList unidades() {
        QStringList out;
        // The query reads its rows in portions; without this the result would hold only those
        // fetched so far.
        lista->Q.fetchAll();
        for (int i = 0; i < lista->Q.fetchedRowCount(); ++i)
            out << lista->Q.rowValue(i, 0).toString();
        return out;
    }
    Lista* lista = nullptr;
};

TEST_F(BrowseForm, PermissionsSwitchNewAlterAndDelete) {
    struct Caso {
        const char* valores; // NO_INSERT, NO_UPDATE, NO_DELETE
        bool novo;
        const char* altera;
        bool exclui;
    };
    // NO_UPDATE does not disable the alter command but turns its caption into &Visualiza, so the
    // loop expects that button enabled in each case. NULL behaves like 0 through the NVL in the
    // statement checked below.
    const Caso casos[] = {
        {"NULL, NULL, NULL", true, "&Altera", true},
        {"0, 0, 0", true, "&Altera", true},
        {"1, 0, 0", false, "&Altera", true},
        {"0, 1, 0", true, "&Visualiza", true},
        {"0, 0, 1", true, "&Altera", false},
        {"2, 2, 2", true, "&Altera", true}, // only 1 forbids
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valores);
        const QStringList v = QString::fromLatin1(c.valores).split(QStringLiteral(", "));
        // The permissions are written before the list is opened, because the form reads them while
        // opening.
        executa(QStringLiteral("UPDATE TAVRO.USUARIO SET NO_INSERT = %1, NO_UPDATE = %2, "
                               "NO_DELETE = %3 WHERE USERNAME = 'ALMOX1'")
                    .arg(v[0], v[1], v[2]));
        // A new recorder for each case, started before the form, so the statement found belongs to
        // this opening.
        db::StatementRecorder enviados;
        abreLista();
        EXPECT_TRUE(enviados.texts().contains(
            QStringLiteral("SELECT NVL(tavro.pkg_tavro.get_NO_INSERT,0) NO_INSERT, "
                           "NVL(tavro.pkg_tavro.get_NO_UPDATE,0) NO_UPDATE, "
                           "NVL(tavro.pkg_tavro.get_NO_DELETE,0) NO_DELETE from DUAL")));
        EXPECT_EQ(lista->B_Novo->isEnabled(), c.novo);
        EXPECT_EQ(lista->Novo1->isEnabled(), c.novo);
        EXPECT_EQ(lista->B_Altera->caption(), QString::fromLatin1(c.altera));
        EXPECT_TRUE(lista->B_Altera->isEnabled());
        EXPECT_TRUE(lista->Altera1->isEnabled());
        EXPECT_EQ(lista->B_Exclui->isEnabled(), c.exclui);
        EXPECT_EQ(lista->Exclui1->isEnabled(), c.exclui);
        EXPECT_TRUE(lista->Q.active());
        lista->free();
        // Cleared so that TearDown does not free the same form twice if this was the last case.
        lista = nullptr;
        uitest::settle();
    }
}

TEST_F(BrowseForm, PrintListsTheGridOnlyWhenOneIsSetEvenWithTheButtonDisabled) {
    QStringList titulos;
    setListagemPreview([&](ui::DatasetGrid& g, const QString& titulo) {
        EXPECT_EQ(g.objectName(), QStringLiteral("G"));
        titulos << titulo;
    });
    abreLista();
    // The button stays disabled throughout, so the listings below can only come from the shortcut.
    EXPECT_FALSE(lista->B_Print->isEnabled());
    lista->G->setFocus();
    uitest::pressKey(Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(titulos.isEmpty()) << "no grid to list";

    // Setting Grid is the only change between the two key presses, so it alone decides whether
    // there is a listing.
    lista->Grid = lista->G;
    uitest::pressKey(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(titulos, QStringList{QStringLiteral("Listagem Unidades")});

    // The listing's word follows the language like the captions.
    lang::LangDispatcher idiomas;
    for (const auto& [idioma, titulo] :
         {std::pair{lang::LangDispatcher::Spanish, "Listado Unidades"},
          std::pair{lang::LangDispatcher::English, "Listing Unidades"},
          std::pair{lang::LangDispatcher::Portuguese, "Listagem Unidades"}}) {
        idiomas.setActiveLanguage(idioma);
        // Emptied in each round so that the comparison sees one title and not those of the earlier
        // languages.
        titulos.clear();
        uitest::pressKey(Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(titulos, QStringList{QString::fromLatin1(titulo)}) << idioma;
    }
}

TEST_F(BrowseForm, FilterRunsTheDialogsStatementWithTheOldParameters) {
    abreLista();
    const QString inicial = lista->Q.sql().text();
    EXPECT_EQ(lista->GetSQLPrincipal(), inicial);

    // Without a filter dialog the command changes nothing.
    lista->G->setFocus();
    uitest::pressKey(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(lista->Q.sql().text(), inicial);

    // The static record may hold calls from an earlier test, and the checks below count them and
    // look at the first.
    FiltroDeTeste::chamadas.clear();
    FiltroDeTeste::condicaoFinal = QString();
    setFiltroGlobalFactory([](QWidget*) { return std::make_unique<FiltroDeTeste>(); });

    // After a title click the clicked column is the order the dialog starts from.
    emit lista->G->horizontalHeader()->sectionClicked(1);
    // The initial statement is kept inside the new one, so :FILTRO is still there and needs its
    // old value "%" when the new statement runs.
    const QString filtrado =
        QStringLiteral("SELECT * FROM (\n") + inicial +
        QStringLiteral(
            "\n) F WHERE F.CODIGO_UNIDADE_MEDIDA IN ('KG', 'G')\nORDER BY \"DESCRICAO\"");
    FiltroDeTeste::resultado = [&](db::Query*) { return filtrado; };
    FiltroDeTeste::novoCriterio = QStringLiteral("Unidade em KG, G");
    FiltroDeTeste::novaOrdem = {QStringLiteral("DESCRICAO")};
    uitest::pressKey(Qt::Key_F, Qt::ControlModifier);

    // Stops the test here on an empty record, because front() of an empty vector is undefined.
    ASSERT_EQ(FiltroDeTeste::chamadas.size(), 1u);
    // This refers to an element of the vector and is used only before the next filter, whose
    // push_back may move the elements.
    const auto& chamada = FiltroDeTeste::chamadas.front();
    EXPECT_EQ(chamada.sqlMainTable, inicial);
    EXPECT_EQ(chamada.ordem, QStringList{QStringLiteral("DESCRICAO")});
    EXPECT_FALSE(chamada.oculto);
    EXPECT_EQ(lista->Q.sql().text(), filtrado);
    // G comes before KG because of the ORDER BY, although the IN list names KG first.
    EXPECT_EQ(unidades(), (QStringList{QStringLiteral("G"), QStringLiteral("KG")}));
    EXPECT_EQ(lista->Q.paramByName(QStringLiteral("FILTRO")).asString(), QStringLiteral("%"));
    EXPECT_EQ(lista->GetCriterioFiltro(), QStringLiteral("Unidade em KG, G"));
    EXPECT_EQ(lista->ULTIMO_ORDER_BY_Filtro, QStringLiteral("DESCRICAO"));

    // A result differing only in letter case is the statement in force: nothing changes.
    FiltroDeTeste::resultado = [](db::Query* q) { return q->sql().text().toLower(); };
    // A different criterion is offered so that the last check can tell an ignored result from one
    // that was applied again.
    FiltroDeTeste::novoCriterio = QStringLiteral("outro");
    lista->B_Filtro->click();
    EXPECT_EQ(lista->Q.sql().text(), filtrado);
    EXPECT_EQ(lista->GetCriterioFiltro(), QStringLiteral("Unidade em KG, G"));

    // Applying without the dialog passes the extra condition and keeps the one used.
    FiltroDeTeste::resultado = [&](db::Query*) { return inicial; };
    FiltroDeTeste::condicaoFinal = QStringLiteral("CODIGO_UNIDADE_MEDIDA <> 'UN'");
    lista->AplicaFiltro(QStringLiteral("CODIGO_UNIDADE_MEDIDA <> 'UN'"));
    // The hidden flag tells this call from the two made through the dialog, where the user is
    // asked.
    EXPECT_TRUE(FiltroDeTeste::chamadas.back().oculto);
    EXPECT_EQ(FiltroDeTeste::chamadas.back().condicaoExtra,
              QStringLiteral("CODIGO_UNIDADE_MEDIDA <> 'UN'"));
    EXPECT_EQ(lista->ULTIMA_CONDICAO_EXTRA, QStringLiteral("CODIGO_UNIDADE_MEDIDA <> 'UN'"));
    EXPECT_EQ(lista->Q.sql().text(), inicial);
}

TEST_F(BrowseForm, RefreshingARowReadsTheDatabaseAndWritesNothing) {
    // Inserted before the list opens, so the row is in the grid when it is later deleted from the
    // table.
    executa(QStringLiteral("INSERT INTO TAVRO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, "
                           "DESCRICAO) VALUES ('ZZ', 'TESTE')"));
    abreLista();
    const QStringList modify = lista->U.modifySql().lines();
    ASSERT_TRUE(lista->Q.locate(QStringLiteral("CODIGO_UNIDADE_MEDIDA"), QStringLiteral("KG")));
    // Changed straight in the table: the open list still holds the old text, and only a refresh
    // can bring in QUILO.
    executa(QStringLiteral("UPDATE TAVRO_MAT.UNIDADE_MEDIDA SET DESCRICAO = 'QUILO' "
                           "WHERE CODIGO_UNIDADE_MEDIDA = 'KG'"));
    db::StatementRecorder enviados;
    lista->AtualizaValueFields(QStringLiteral("CODIGO_UNIDADE_MEDIDA"));
    EXPECT_EQ(lista->Q.fieldByName(QStringLiteral("DESCRICAO")).asString(),
              QStringLiteral("QUILO"));
    EXPECT_EQ(lista->Q.state(), db::DatasetState::Browse);
    EXPECT_FALSE(lista->Q.updatesPending());
    EXPECT_EQ(lista->U.modifySql().lines(), modify);
    // The update that is sent sets a column to itself and so changes no unit. Together with the
    // unchanged modify lines this shows that refreshing never sends the list's own update.
    EXPECT_TRUE(enviados.texts().contains(QStringLiteral("UPDATE DUAL SET DUMMY = DUMMY")));
    // The row is read again by its key from the form's initial statement, so any sort or filter in
    // force plays no part in finding it.
    EXPECT_TRUE(enviados.texts().contains(
        QStringLiteral("SELECT * FROM ( ") + lista->SQL_INICIAL_Filtro +
        QStringLiteral(" )\n WHERE CODIGO_UNIDADE_MEDIDA = :pChaveUnica")));

    // A row gone from the database stays as it was.
    ASSERT_TRUE(lista->Q.locate(QStringLiteral("CODIGO_UNIDADE_MEDIDA"), QStringLiteral("ZZ")));
    executa(
        QStringLiteral("DELETE FROM TAVRO_MAT.UNIDADE_MEDIDA WHERE CODIGO_UNIDADE_MEDIDA = 'ZZ'"));
    lista->AtualizaValueFields(QStringLiteral("CODIGO_UNIDADE_MEDIDA"));
    EXPECT_EQ(lista->Q.fieldByName(QStringLiteral("DESCRICAO")).asString(),
              QStringLiteral("TESTE"));
    // Finding no row must also leave the update statement and the cache as they were, or a later
    // save would go wrong.
    EXPECT_EQ(lista->U.modifySql().lines(), modify);
    EXPECT_FALSE(lista->Q.updatesPending());
}

TEST_F(BrowseForm, EnterMovesOnFromAnyControlAlsoTheGrid) {
    // G is followed by E in the focus order, so one Enter is enough to leave the grid.
    abreLista();
    lista->G->setFocus();
    ASSERT_EQ(uitest::focused(), lista->G);
    uitest::pressKey(Qt::Key_Return);
    EXPECT_EQ(uitest::focused(), lista->E);
    EXPECT_EQ(lista->G->selectedIndex(), 0) << "the key does not reach the grid";
}

// A browse form over materials with a number shown through a mask, for its listing.
class ListaMateriais : public TF_EntryGrid2 {
public:
    explicit ListaMateriais(QWidget* owner) : TF_EntryGrid2(owner) {
        setObjectName(QStringLiteral("F_ListaMateriais"));
        setCaption(QStringLiteral("Materiais"));
        Q.setName(QStringLiteral("Q"));
        Q.sql().add(QStringLiteral("SELECT CODIGO_MATERIAL, NOME, ESTOQUE_MINIMO"));
        Q.sql().add(QStringLiteral("  FROM TAVRO_MAT.MATERIAL"));
        // Two parameters of different types, both of which the listing's copy of the query has to
        // carry over.
        Q.sql().add(QStringLiteral(" WHERE CODIGO_MATERIAL >= :DESDE AND NOME LIKE :NOME"));
        Q.sql().add(QStringLiteral(" ORDER BY CODIGO_MATERIAL"));
        Q.setCachedUpdates(true);
        Q.setUpdateObject(&U);
        U.modifySql().add(QStringLiteral("update TAVRO_MAT.MATERIAL set NOME = :NOME"));
        U.modifySql().add(QStringLiteral(" where CODIGO_MATERIAL = :OLD_CODIGO_MATERIAL"));
        DS = new ui::DataSource(this, QStringLiteral("DS"), &Q);
        G = new ui::DBGrid(this, QStringLiteral("G"));
        G->setDataSource(DS);
        G->addColumn(QStringLiteral("CODIGO_MATERIAL"), QString::fromUtf8("Código"), 60)
            ->alignment = Qt::AlignRight;
        G->addColumn(QStringLiteral("NOME"), QStringLiteral("Material"), 300);
        G->addColumn(QStringLiteral("ESTOQUE_MINIMO"), QString::fromUtf8("Mínimo"), 90)->alignment =
            Qt::AlignRight;
        G->columnsChanged();
        ui::setAlign(G, ui::Align::Client);
    }
    // The source must release Q here too, for the same reason as in Lista.
    ~ListaMateriais() override { DS->setDataSet(nullptr); }
    void FormCreate(QObject* s) override {
        TF_EntryGrid2::FormCreate(s);
        MainTable = &Q;
        // With Grid set, Ctrl+P has something to list from the start.
        Grid = G;
        Q.paramByName(QStringLiteral("DESDE")).setAsFloat(1000);
        Q.paramByName(QStringLiteral("NOME")).setAsString(QStringLiteral("%"));
    }
    // The mask goes on after the base has run, because the field is there only once the query is
    // open. With the Brazilian locale, 10 then prints as 10,000 and 7498.75 as 7.498,750.
    void FormShow(QObject* s) override {
        TF_EntryGrid2::FormShow(s);
        Q.fieldByName(QStringLiteral("ESTOQUE_MINIMO")).setDisplayFormat(QStringLiteral(",0.000"));
    }

    db::Query Q;
    db::UpdateSql U;
    ui::DataSource* DS;
    ui::DBGrid* G;
};

class BrowseListing : public reqtest::DemoDatabase {
protected:
    void SetUp() override {
        reqtest::DemoDatabase::SetUp();
        // Saved before the default is replaced, so that TearDown can put it back. The expected
        // texts depend on the Brazilian separators.
        localeAnterior = QLocale();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // Installs the real preview and keeps the one it replaces, which TearDown restores.
        anterior = setListagemPreview(MostraListagem);
        // The figures are taken while the report exists, since a copied dataset may be gone once
        // the listing ends. After that, listado is only compared as an address and never followed.
        // A value of -1 in retidas means that the report had no dataset.
        preview.inspect = [this](report::Report& r) {
            listado = r.dataset;
            paraFrente = r.dataset && r.dataset->unidirectional();
            retidas = r.dataset ? r.dataset->fetchedRowCount() : -1;
            impressas = r.printedRows();
        };
    }
    void TearDown() override {
        if (lista)
            lista->free();
        uitest::settle();
        setListagemPreview(anterior);
        QLocale::setDefault(localeAnterior);
    }
    void abre() {
        lista = ui::Form::create<ListaMateriais>(nullptr);
        uitest::showActive(lista);
        // The focus goes into the form so that Ctrl+P reaches its shortcut.
        lista->G->setFocus();
    }
    // The pages of a listing printed with Ctrl+P, without the time it was printed.
    QStringList imprime() {
        // The counter must rise by exactly one; otherwise preview.last could still hold the pages
        // of an earlier listing.
        const int antes = preview.previews;
        uitest::pressKey(Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(preview.previews, antes + 1);
        QStringList paginas = preview.last.texts;
        // Two printings a moment apart would differ in the time alone. Cutting the two words after
        // the label makes their pages comparable.
        for (QString& pagina : paginas)
            pagina.replace(QRegularExpression(QString::fromUtf8("Emissão:\\s+\\S+\\s+\\S+")),
                           QString::fromUtf8("Emissão:"));
        return paginas;
    }

    QLocale localeAnterior;
    ListagemPreview anterior;
    uitest::PreviewCatcher preview;
    ListaMateriais* lista = nullptr;
    const db::Query* listado = nullptr;
    bool paraFrente = false;
    int retidas = -1;
    long long impressas = 0;
};

// A listing of many more rows than the grid has read walks a forward-only copy of the grid's
// query, one row at a time, and the grid keeps its rows and its current record.
TEST_F(BrowseListing, AListingReadsItsOwnCopyAndLeavesTheGridAsItWas) {
    // Adds 1000 materials, 5000 to 5999, each with a minimum of 1.25 times its code. The cast to a
    // reference throws if the connection is of another kind.
    dynamic_cast<db::SqliteConnection&>(*connection)
        .executeNative("WITH RECURSIVE n(i) AS (SELECT 5000 UNION ALL SELECT i + 1 FROM n "
                       "WHERE i < 5999) INSERT INTO \"TAVRO_MAT.MATERIAL\" (CODIGO_MATERIAL, "
                       "NOME, CODIGO_UNIDADE_MEDIDA, CODIGO_FAMILIA, CODIGO_GRUPO, "
                       "ESTOQUE_MINIMO) SELECT i, 'MATERIAL ' || i, 'UN', 1, 1, i * 1.25 FROM n");
    // Counts from 1000, the same limit as DESDE, so the demo's own materials are included.
    const long long total =
        valor(QStringLiteral("SELECT COUNT(*) FROM TAVRO_MAT.MATERIAL WHERE CODIGO_MATERIAL >= "
                             "1000"))
            .toLongLong();
    abre();
    // moveTo counts from 0 and recNo from 1, so row 7 is record 8 in the check at the end.
    lista->Q.moveTo(7);
    const int lidas = lista->Q.fetchedRowCount();
    // If the grid had read everything, the unchanged row count would prove nothing about the
    // listing.
    ASSERT_LT(lidas, total) << "the grid has read part of the rows";

    const QStringList paginas = imprime();
    EXPECT_TRUE(paraFrente);
    EXPECT_NE(listado, &lista->Q);
    // Every row was printed although the copy held at most one at a time, so none was skipped.
    EXPECT_EQ(impressas, total);
    EXPECT_LE(retidas, 1) << "the copy holds one row";
    ASSERT_FALSE(paginas.isEmpty());
    // The rows are in code order, so 5999 is on the last page, and 5999 * 1.25 = 7498.75 goes
    // through the mask as 7.498,750.
    EXPECT_TRUE(paginas.last().contains(QRegularExpression("5999\\s+MATERIAL 5999\\s+7\\.498,750")))
        << paginas.last().toStdString();
    EXPECT_EQ(lista->Q.fetchedRowCount(), lidas);
    EXPECT_EQ(lista->Q.recNo(), 8);
    EXPECT_EQ(lista->Q.state(), db::DatasetState::Browse);
}

// The copy prints what the grid's own rows print (the listing's former way, still taken while
// a change waits in the cache): same rows, same masks, even after a parameter was changed
// without running the query again. With a change waiting or a record in edit the listing
// shows the grid's values.
TEST_F(BrowseListing, TheCopyPrintsWhatTheGridsRowsPrintAndUnsavedChangesAreListed) {
    abre();
    // The query is not run again, so the grid still shows the rows for "%". A copy that took the
    // new value would look for names starting with ZZZ and miss the bearing expected below.
    lista->Q.paramByName(QStringLiteral("NOME")).setAsString(QStringLiteral("ZZZ%"));
    const QStringList daCopia = imprime();
    ASSERT_TRUE(paraFrente);
    ASSERT_FALSE(daCopia.isEmpty());
    EXPECT_TRUE(daCopia[0].contains(
        QRegularExpression("1001\\s+ROLAMENTO RÍGIDO DE ESFERAS 6205 2RS\\s+10,000")))
        << daCopia[0].toStdString();

    // The field follows the current record, so this one reference serves for each row edited
    // below.
    db::Field& nome = lista->Q.fieldByName(QStringLiteral("NOME"));
    lista->Q.edit();
    nome.setAsString(nome.asString()); // a change in the cache that changes nothing
    lista->Q.post();
    // Equal pages from two different sources: the first came from the copy, this one from the
    // grid's rows.
    EXPECT_EQ(imprime(), daCopia);
    EXPECT_EQ(listado, &lista->Q) << "with a change waiting, the grid's own rows";

    // Rows 2 and 4, counted from 0, are materials 1003 and 1005. The first change is posted to the
    // cache and the second stays in edit, so both kinds of unsaved value are covered.
    lista->Q.moveTo(2);
    lista->Q.edit();
    nome.setAsString(QStringLiteral("EDITADO NO CACHE"));
    lista->Q.post();
    lista->Q.moveTo(4);
    lista->Q.edit();
    nome.setAsString(QStringLiteral("EM EDIÇÃO"));
    // The pages are joined because the check does not depend on which page a row falls on.
    const QString texto = imprime().join(u'\n');
    EXPECT_EQ(listado, &lista->Q);
    EXPECT_TRUE(texto.contains(QRegularExpression("1003\\s+EDITADO NO CACHE")));
    EXPECT_TRUE(texto.contains(QRegularExpression("1005\\s+EM EDIÇÃO"))) << texto.toStdString();
    EXPECT_EQ(lista->Q.state(), db::DatasetState::Edit) << "the record stays in edit";
}

// Needs no form or database, because the function turns one list of lines into another and keeps
// its state in the text itself.
TEST(OrderByColumn, WrapsOnceAndTogglesTheDirection) {
    const QStringList base{QStringLiteral("SELECT A, B FROM T"), QStringLiteral("WHERE A = :A")};
    const QStringList primeira = ordenaPorColuna(base, QStringLiteral("B"));
    // The statement is enclosed as a subquery, so the sort applies to its result whatever it
    // contains. The direction is repeated in a comment on the last line.
    EXPECT_EQ(primeira, (QStringList{QStringLiteral("SELECT * FROM (SELECT A, B FROM T"),
                                     QStringLiteral("WHERE A = :A"), QStringLiteral(") X"),
                                     QStringLiteral("/* Clausula ORDER BY */"),
                                     QStringLiteral("ORDER BY \"B\" ASC /* ORDER ASC */")}));
    // Sorting again by the same column replaces only the fifth line. The first four stay equal, so
    // repeated clicks do not nest the statement deeper, and a third click returns to ASC.
    const QStringList segunda = ordenaPorColuna(primeira, QStringLiteral("B"));
    EXPECT_EQ(segunda.last(), QStringLiteral("ORDER BY \"B\" DESC /* ORDER DESC */"));
    EXPECT_EQ(segunda.mid(0, 4), primeira.mid(0, 4));
    EXPECT_EQ(ordenaPorColuna(segunda, QStringLiteral("B")).last(),
              QStringLiteral("ORDER BY \"B\" ASC /* ORDER ASC */"));
    // A column whose name merely contains the sorted one starts ascending.
    EXPECT_EQ(ordenaPorColuna(primeira, QStringLiteral("B2")).last(),
              QStringLiteral("ORDER BY \"B2\" ASC /* ORDER ASC */"));
}

} // namespace
