/*
 * Common behaviour of a form that lists records: it reads the user's permissions, opens the list,
 * filters it, sorts it by a clicked title, prints it and refreshes one edited row. FormShow must
 * run first, because it keeps the statement as it was at that moment, and both the filter and the
 * single-row refresh are built on that text. The filter, the title click and the refresh also
 * share the remembered criterion, order and extra condition, held as text between runs. The filter
 * dialog and the print preview are reached through two replaceable functions held in this unit.
 */
#include "forms/C_EntryGrid2.h"

#include "forms/C_Global_Form.h"
#include "forms/U_Listagem.h"
#include "platform/db/Database.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QColor>
#include <QEvent>

#include <vector>

namespace {

// The static lives inside the function, so it is built on first use and doesn't depend on the
// start-up order of other units. It starts empty, and executaFiltro does nothing while it is
// empty.
FiltroGlobalFactory& filtroFactory() {
    static FiltroGlobalFactory factory;
    return factory;
}

// Unlike the filter factory this one starts filled, with MostraListagem. Storing an empty function
// makes B_PrintClick return without printing.
ListagemPreview& listagemPreview() {
    static ListagemPreview preview = MostraListagem;
    return preview;
}

// To the database this is an ordinary comment; to ordenaPorColuna it is the sign that the
// statement is already wrapped. It is searched for literally, so changing its text makes
// statements sorted earlier get wrapped a second time.
const QString kMarcadorOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// Captions and hints come from retranslateUi().
ui::SpeedButton* botao(ui::ToolBar* toolBar, const char* name) {
    auto* b = new ui::SpeedButton(toolBar, QString::fromLatin1(name));
    b->setFlat(true);
    ui::setFontBold(b);
    ui::setFontColor(b, QColor(0, 0, 128));
    return b;
}

// A list kept as comma-separated text: items holding a comma, a space or a double quote
// are written between double quotes (inner quotes doubled), and read back the same way.
QStringList leListaVirgulas(const QString& text) {
    // Only a comma outside quotes separates items; a bare space does not. The text "A, B",C gives
    // the two items A, B and C, while X Y without quotes stays one item.
    QStringList items;
    QString item;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                // Inside quotes a doubled quote stands for one quote character, and the extra step
                // skips its second half. So "a""b" reads as a"b instead of closing after a.
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    item += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                item += c;
            }
        } else if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == u',') {
            items << item.trimmed();
            item.clear();
            any = false;
        } else {
            item += c;
            any = any || !c.isSpace();
        }
    }
    // The last item has no comma after it, so it is added here. After a trailing comma both tests
    // are false and nothing is added.
    if (any || !item.trimmed().isEmpty())
        items << item.trimmed();
    // Empty entries are dropped wherever they came from: A,,B gives A and B, and a quoted empty
    // item disappears too.
    items.removeAll(QString());
    return items;
}

// Inverse of leListaVirgulas. VALOR TOTAL is written in quotes, a"b becomes "a""b", and a plain ID
// stays bare.
QString listaVirgulas(const QStringList& items) {
    QStringList parts;
    for (const QString& item : items) {
        if (item.contains(u',') || item.contains(u' ') || item.contains(u'"')) {
            QString inner = item;
            inner.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            parts << u'"' + inner + u'"';
        } else {
            parts << item;
        }
    }
    return parts.join(u',');
}

// Gives a parameter a value of the given type (the type first, then the value).
void atribuiParametro(db::Param& param, db::DataType tipo, const QVariant& valor) {
    // A null or invalid value still leaves the parameter typed: the type is set again after
    // clear(), so it holds whatever clear() does to it. The return keeps nulls out of the
    // conversions below, which would turn a null number into 0.
    param.setDataType(tipo);
    if (!valor.isValid() || valor.isNull()) {
        param.clear();
        param.setDataType(tipo);
        return;
    }
    // The conversions report no failure: text that is not a number arrives as 0, and text that is
    // not a date as an invalid date. The caller must therefore pass a type that fits the value.
    switch (tipo) {
    case db::DataType::Float:
        param.setAsFloat(valor.toDouble());
        break;
    case db::DataType::Integer:
        param.setAsInteger(valor.toLongLong());
        break;
    case db::DataType::String:
        param.setAsString(valor.toString());
        break;
    case db::DataType::Date:
        param.setAsDate(valor.toDate());
        break;
    case db::DataType::DateTime:
        param.setAsDateTime(valor.toDateTime());
        break;
    case db::DataType::Blob:
        param.setAsBlob(valor.toByteArray());
        break;
    // With no known type there is nothing to convert to, so the variant goes in as it is.
    case db::DataType::Unknown:
        param.setValue(valor);
        break;
    }
}

} // namespace

// Gives back the factory it replaces, so a caller can install its own for a while and then restore
// the old one. The moved-from function is overwritten at once by the next statement.
FiltroGlobalFactory setFiltroGlobalFactory(FiltroGlobalFactory factory) {
    FiltroGlobalFactory previous = std::move(filtroFactory());
    filtroFactory() = std::move(factory);
    return previous;
}

ListagemPreview setListagemPreview(ListagemPreview preview) {
    ListagemPreview previous = std::move(listagemPreview());
    listagemPreview() = std::move(preview);
    return previous;
}

// The flags are prohibitions: 1 forbids the operation, and anything else allows it. NVL turns a
// null from the package into 0, so a permission that was never set counts as allowed.
PermissoesUsuario LePermissoesUsuario() {
    db::Query query;
    query.setName(QStringLiteral("Q_Permissoes"));
    query.sql().add(QStringLiteral("SELECT NVL(tavro.pkg_tavro.get_NO_INSERT,0) NO_INSERT, "
                                   "NVL(tavro.pkg_tavro.get_NO_UPDATE,0) NO_UPDATE, "
                                   "NVL(tavro.pkg_tavro.get_NO_DELETE,0) NO_DELETE from DUAL"));
    query.open();
    PermissoesUsuario p;
    p.NO_Insert = query.fieldByName(QStringLiteral("NO_INSERT")).asFloat() == 1;
    p.NO_Update = query.fieldByName(QStringLiteral("NO_UPDATE")).asFloat() == 1;
    p.NO_Delete = query.fieldByName(QStringLiteral("NO_DELETE")).asFloat() == 1;
    return p;
}

// Sorting SELECT A FROM T by A gives SELECT * FROM (SELECT A FROM T, then ) X, the marker, and
// ORDER BY "A" ASC with its tag. A second call on that result only replaces the tail, now with
// DESC, and a third returns to ASC.
QStringList ordenaPorColuna(const QStringList& statement, const QString& fieldName) {
    const QString texto = statement.join(u'\n');
    // A quoted name is matched by the database with its exact case, so fieldName must be written
    // as the result column is.
    const QString coluna = u'"' + fieldName + u'"';
    // Only an ascending order on this same column turns into descending. A column that was
    // descending, or a different column, starts at ascending.
    const QString direcao = texto.contains(QStringLiteral("ORDER BY ") + coluna +
                                           QStringLiteral(" ASC /* ORDER ASC */"))
                                ? QStringLiteral(" DESC /* ORDER DESC */")
                                : QStringLiteral(" ASC /* ORDER ASC */");

    QStringList linhas;
    const qsizetype marcador = texto.indexOf(kMarcadorOrderBy);
    if (marcador >= 0) {
        // Already sorted once: keep everything before the marker, never wrap twice.
        QString antes = texto.left(marcador);
        // This newline only joined the last kept line to the marker. Left in, the split would
        // yield an empty last line, and each further sort would add one more.
        if (antes.endsWith(u'\n'))
            antes.chop(1);
        if (!antes.isEmpty())
            linhas = antes.split(u'\n');
    } else {
        // The statement as it was becomes a derived table; its parameters keep their names.
        linhas = statement;
        // first() needs at least one element, so an empty statement is given a blank line to carry
        // the prefix.
        if (linhas.isEmpty())
            linhas << QString();
        linhas.first().prepend(QStringLiteral("SELECT * FROM ("));
        linhas << QStringLiteral(") X");
    }
    linhas << kMarcadorOrderBy << QStringLiteral("ORDER BY ") + coluna + direcao;
    return linhas;
}

TF_EntryGrid2::TF_EntryGrid2(QWidget* owner) : ui::Form(owner) {
    setObjectName(QStringLiteral("F_EntryGrid2"));
    setPosition(ui::Position::ScreenCenter);
    // FormKeyPress relies on this to receive Enter before the focused control does.
    setKeyPreview(true);
    resize(640, 420);

    // Fills in the panel and toolbar pointers passed to it, so it must come before ToolBar1 and
    // the buttons placed on it are used.
    buildToolBarStrip(this, Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel, 67);
    ToolBar1->setShowHints(true);

    B_Novo = botao(ToolBar1, "B_Novo");
    B_Altera = botao(ToolBar1, "B_Altera");
    B_Exclui = botao(ToolBar1, "B_Exclui");
    B_Filtro = botao(ToolBar1, "B_Filtro");
    B_Print = botao(ToolBar1, "B_Print");
    // FormShow leaves this state alone, unlike that of the new and delete buttons, which it sets
    // from the permissions.
    B_Print->setEnabled(false);
    B_Sair = botao(ToolBar1, "B_Sair");

    PopupMenu1 = new ui::PopupMenu(this, QStringLiteral("PopupMenu1"));
    Novo1 = PopupMenu1->addItem(QStringLiteral("Novo1"), QString(), QStringLiteral("Ins"));
    Altera1 =
        PopupMenu1->addItem(QStringLiteral("Altera1"), QString(), QStringLiteral("Alt+Enter"));
    Exclui1 = PopupMenu1->addItem(QStringLiteral("Exclui1"), QString(), QStringLiteral("Ctrl+Del"));
    N1 = PopupMenu1->addSeparatorItem(QStringLiteral("N1"));
    Filtro1 = PopupMenu1->addItem(QStringLiteral("Filtro1"), QString(), QStringLiteral("Ctrl+F"));
    Imprime1 = PopupMenu1->addItem(QStringLiteral("Imprime1"), QString(), QStringLiteral("Ctrl+P"));
    N2 = PopupMenu1->addSeparatorItem(QStringLiteral("N2"));
    Sair1 = PopupMenu1->addItem(QStringLiteral("Sair1"), QString(), QStringLiteral("Alt+F4"));
    N3 = PopupMenu1->addSeparatorItem(QStringLiteral("N3"));
    Permisses1 = PopupMenu1->addItem(QStringLiteral("Permisses1"), QString());
    setPopupMenu(PopupMenu1);

    // The lambdas capture the form and call its methods at click time. B_Novo is the one button
    // that gets no handler in this constructor.
    B_Altera->onClick = [this](QObject* s) { B_AlteraClick(s); };
    B_Exclui->onClick = [this](QObject* s) { B_ExcluiClick(s); };
    B_Filtro->onClick = [this](QObject* s) { B_FiltroClick(s); };
    B_Print->onClick = [this](QObject* s) { B_PrintClick(s); };
    B_Sair->onClick = [this](QObject* s) { B_SairClick(s); };
    Novo1->onClick = [this](QObject* s) { Novo1Click(s); };
    Altera1->onClick = [this](QObject* s) { Altera1Click(s); };
    Exclui1->onClick = [this](QObject* s) { Exclui1Click(s); };
    Filtro1->onClick = [this](QObject* s) { Filtro1Click(s); };
    Imprime1->onClick = [this](QObject* s) { Imprime1Click(s); };
    Sair1->onClick = [this](QObject* s) { Sair1Click(s); };

    onCreate = [this](QObject* s) { FormCreate(s); };
    onShow = [this](QObject* s) { FormShow(s); };
    onDestroy = [this](QObject* s) { FormDestroy(s); };
    onKeyPress = [this](QObject* s, QChar& k) { FormKeyPress(s, k); };
    // Has to come after all the buttons and menu items exist, since it uses each of them without a
    // null test. A call made from a constructor doesn't reach a descendant's override, and the
    // qualified name makes that plain.
    TF_EntryGrid2::retranslateUi();
}

TF_EntryGrid2::~TF_EntryGrid2() = default;

// Runs again at each switch of language, so it sets only texts. Testing NO_Update here keeps the
// view caption of a user without update rights through such a switch.
void TF_EntryGrid2::retranslateUi() {
    B_Novo->setCaption(tr("&Novo"));
    B_Novo->setHint(tr("Cria um novo registro"));
    // Without update rights the record still opens, for viewing.
    B_Altera->setCaption(NO_Update ? tr("&Visualiza") : tr("&Altera"));
    B_Altera->setHint(tr("Altera o registro corrente"));
    B_Exclui->setCaption(tr("&Exclui"));
    B_Exclui->setHint(tr("Exclui o registro corrente"));
    B_Filtro->setCaption(tr("&Filtro"));
    B_Filtro->setHint(tr("Filtra os dados"));
    B_Print->setCaption(tr("&Imprime"));
    B_Print->setHint(tr("Imprime relatório de conferência"));
    B_Sair->setCaption(tr("&Sair"));
    B_Sair->setHint(tr("Fechar a tela"));
    Novo1->setCaption(tr("&Novo"));
    Altera1->setCaption(tr("&Altera"));
    Exclui1->setCaption(tr("&Exclui"));
    Filtro1->setCaption(tr("&Filtro"));
    Imprime1->setCaption(tr("&Imprime"));
    Sair1->setCaption(tr("&Sair"));
    Permisses1->setCaption(tr("Permissões"));
}

void TF_EntryGrid2::changeEvent(QEvent* event) {
    // The language dispatcher announces a switch of language to every window.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    // Passed on for every event, the language change included, so that the base class still does
    // its own part.
    ui::Form::changeEvent(event);
}

// The base has nothing to create: the descendant sets MainTable and its grid here.
void TF_EntryGrid2::FormCreate(QObject*) {}

void TF_EntryGrid2::FormShow(QObject*) {
    // A descendant may choose another dataset to be filtered before the form is shown; otherwise
    // it is the main one.
    if (!MainTableFiltro)
        MainTableFiltro = MainTable;
    // Taken before any filter of this showing. Each later filter starts from this text and not
    // from the last filtered one, so criteria replace each other and don't pile up.
    if (MainTableFiltro)
        SQL_INICIAL_Filtro = MainTableFiltro->sql().text();
    ui::Application::processMessages();

    const PermissoesUsuario p = LePermissoesUsuario();
    NO_Insert = p.NO_Insert;
    NO_Update = p.NO_Update;
    NO_Delete = p.NO_Delete;

    B_Novo->setEnabled(!NO_Insert);
    B_Altera->setCaption(NO_Update ? tr("&Visualiza") : tr("&Altera"));
    B_Exclui->setEnabled(!NO_Delete);
    // The menu items copy the state of their buttons, so a forbidden operation can't be started by
    // its shortcut either.
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());

    if (MainTable)
        MainTable->open();
}

void TF_EntryGrid2::FormDestroy(QObject*) {
    if (MainTable)
        MainTable->close();
}

// Enter moves the focus on to the next control. The key is cleared first so that the focused
// control doesn't also act on it; other keys pass unchanged.
void TF_EntryGrid2::FormKeyPress(QObject*, QChar& Key) {
    if (Key != u'\r')
        return;
    Key = QChar();
    selectNext(true);
}

void TF_EntryGrid2::B_SairClick(QObject*) {
    close();
}

// New, Alter and Delete belong to the descendant.
void TF_EntryGrid2::B_AlteraClick(QObject*) {}
void TF_EntryGrid2::B_ExcluiClick(QObject*) {}

// The menu entries click the matching button instead of calling its handler, so menu, shortcut and
// button share one path, including a handler assigned later.
void TF_EntryGrid2::Novo1Click(QObject*) {
    B_Novo->click();
}
void TF_EntryGrid2::Altera1Click(QObject*) {
    B_Altera->click();
}
void TF_EntryGrid2::Exclui1Click(QObject*) {
    B_Exclui->click();
}
void TF_EntryGrid2::Filtro1Click(QObject*) {
    B_Filtro->click();
}
void TF_EntryGrid2::Imprime1Click(QObject*) {
    B_Print->click();
}
void TF_EntryGrid2::Sair1Click(QObject*) {
    B_Sair->click();
}

// Passes the extra condition of the last hidden filter again, so that it still holds under
// whatever criterion the user types.
void TF_EntryGrid2::B_FiltroClick(QObject*) {
    executaFiltro(ULTIMA_CONDICAO_EXTRA, false);
}

// The grids are tried in a fixed order and the first one with a non-blank title for the field
// wins. With no such title the field name itself is returned.
QString TF_EntryGrid2::RotuloCampo(const QString& campo) const {
    for (const ui::DatasetGrid* g :
         {static_cast<const ui::DatasetGrid*>(Grid), static_cast<const ui::DatasetGrid*>(cxGridTV),
          static_cast<const ui::DatasetGrid*>(cxGridBandTV)}) {
        if (!g)
            continue;
        if (const ui::GridColumn* c = g->columnByField(campo); c && !c->title.trimmed().isEmpty())
            return c->title;
    }
    return campo;
}

// Runs the filter in hidden mode. If the statement changes, the condition is remembered, and later
// runs from the filter button keep it.
void TF_EntryGrid2::AplicaFiltro(const QString& Condicao) {
    executaFiltro(Condicao, true);
}

void TF_EntryGrid2::executaFiltro(const QString& condicaoExtra, bool oculto) {
    const FiltroGlobalFactory& factory = filtroFactory();
    if (!factory || !MainTableFiltro)
        return;
    // Serves twice: to recognise a cancelled dialog, and to restore the list if the new statement
    // fails.
    const QString atual = MainTableFiltro->sql().text();

    QString resultado;
    std::vector<IFiltroGlobal::Parametro> parametros;
    QString criterio;
    QString ordem;
    QString condicaoUsada;
    {
        // The filter object lives only in this block. Everything needed from it is copied out, and
        // it is destroyed before the new statement runs.
        std::unique_ptr<IFiltroGlobal> filtro = factory(this);
        if (!filtro)
            return;
        filtro->SQL_MAINTABLE = SQL_INICIAL_Filtro;
        filtro->setCriterio(ULTIMO_CRITERIO_Filtro);
        filtro->CONDICAO_EXTRA = condicaoExtra;
        filtro->rotuloCampo = [this](const QString& campo) { return RotuloCampo(campo); };
        filtro->setOrdem(leListaVirgulas(ULTIMO_ORDER_BY_Filtro));
        resultado = filtro->Filtro(MainTableFiltro, oculto);
        parametros = filtro->ParametersValues();
        criterio = filtro->criterio();
        ordem = listaVirgulas(filtro->ordem());
        condicaoUsada = filtro->CONDICAO_EXTRA;
    }

    // A cancelled dialog gives back the statement in force.
    if (resultado.compare(atual, Qt::CaseInsensitive) == 0)
        return;

    // Kept before the run, so a criterion that then fails is offered again when the filter is next
    // opened and the user can correct it.
    ULTIMO_CRITERIO_Filtro = criterio;
    ULTIMO_ORDER_BY_Filtro = ordem;
    if (oculto)
        ULTIMA_CONDICAO_EXTRA = condicaoUsada;

    // The statement and parameters in force, to put back when the new one fails.
    struct Valor {
        QString nome;
        db::DataType tipo;
        QVariant valor;
    };
    // Names, types and values are copied, since the parameters themselves belong to the statement
    // about to be replaced.
    std::vector<Valor> anteriores;
    for (int i = 0; i < MainTableFiltro->paramCount(); ++i) {
        const db::Param& p = MainTableFiltro->param(i);
        anteriores.push_back({p.name(), p.dataType(), p.value()});
    }

    ui::BusyCursor busy;
    // The criterion is the user's text: it may read, never change data.
    MainTableFiltro->setReadsOnly(true);
    try {
        MainTableFiltro->close();
        // The text goes in before the values, because paramByName has to find the parameters of
        // the new statement.
        MainTableFiltro->sql().setText(resultado);
        for (const IFiltroGlobal::Parametro& p : parametros)
            atribuiParametro(MainTableFiltro->paramByName(p.nome), p.tipo, p.valor);
        MainTableFiltro->open();
    } catch (const std::exception& erro) {
        // The check passed but the real run failed (a criterion the database judges only on
        // rows): the list goes back to what it showed, and the user is told why.
        const QString texto = QString::fromUtf8(erro.what());
        MainTableFiltro->close();
        MainTableFiltro->sql().setText(atual);
        for (const Valor& v : anteriores)
            atribuiParametro(MainTableFiltro->paramByName(v.nome), v.tipo, v.valor);
        MainTableFiltro->open();
        // Shown once the earlier rows are back, so the user reads the message over a working list.
        // If restoring them fails too, that error leaves the method and this message is not shown.
        ui::MessageDlg(tr("Erro no filtro!") + u'\r' +
                           tr("Verifique se o CRITÉRIO DE SELEÇÃO não possui erros.") + u'\r' +
                           texto,
                       ui::MsgDlgType::Error, ui::mbOK);
        ui::Abort();
    }
}

// Prints the first grid that exists, in the same order RotuloCampo searches them.
void TF_EntryGrid2::B_PrintClick(QObject*) {
    ui::DatasetGrid* grid = nullptr;
    if (Grid)
        grid = Grid;
    else if (cxGridTV)
        grid = cxGridTV;
    else if (cxGridBandTV)
        grid = cxGridBandTV;
    const ListagemPreview& preview = listagemPreview();
    if (!grid || !preview)
        return;
    // The title follows the language like the captions; the word keeps its trailing space.
    preview(*grid, tr("Listagem ") + caption());
}

// Sorting is done by the database: the dataset's statement is rewritten and run again. The dataset
// comes from the column's field or, for a column without one, from its grid.
void TF_EntryGrid2::OnCliqueTitulo(ui::GridColumn* Column) {
    if (!Column)
        return;
    ui::BusyCursor busy;
    const QString campo = Column->fieldName;
    db::Query* q = nullptr;
    if (db::Field* f = Column->field())
        q = &f->dataset();
    else if (Column->grid())
        q = Column->grid()->dataset();
    if (!q)
        return;

    q->sql().setLines(ordenaPorColuna(q->sql().lines(), campo));
    q->open();
    // The title shows the order the database now returns the rows in.
    if (ui::DatasetGrid* grade = Column->grid())
        grade->setSortIndicator(Column->index(),
                                q->sql().text().endsWith(QLatin1String("DESC /* ORDER DESC */"))
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder);

    // The next filter replaces the whole statement and this sort with it, so the column is
    // remembered for the filter to start from. It is written in the quoted form leListaVirgulas
    // reads: "NOME" comes back as NOME. The direction is not kept.
    if (q == MainTableFiltro)
        ULTIMO_ORDER_BY_Filtro = u'"' + campo + u'"';
}

// Refreshes the current row after an edit without reopening the list. It looks the row up by its
// key in the initial statement and copies the values over. If the key no longer brings a row, the
// list is left as it was.
void TF_EntryGrid2::AtualizaValueFields(const QString& pChaveUnica) {
    if (!MainTable)
        return;
    db::UpdateSql* update = MainTable->updateObject();
    // A copy of the real modify statement, put back on both the normal and the failing way out.
    const QStringList modifyOriginal = update ? update->modifySql().lines() : QStringList();

    db::Query query;
    query.setName(QStringLiteral("Q_AtualizaValueFields"));
    try {
        query.sql().add(QStringLiteral("SELECT * FROM ( ") + SQL_INICIAL_Filtro +
                        QStringLiteral(" )"));
        query.sql().add(QStringLiteral(" WHERE ") + pChaveUnica +
                        QStringLiteral(" = :pChaveUnica"));
        const int n = query.paramCount();
        // The key parameter stands last in the text, so the others have the same index here as in
        // MainTable, which must list them in the same order. With :A and :B in the statement,
        // indexes 0 and 1 come from MainTable and index 2 takes the key of the current row.
        for (int i = 0; i < n; ++i) {
            db::Param& p = query.param(i);
            if (p.name().compare(QStringLiteral("pChaveUnica"), Qt::CaseInsensitive) != 0) {
                db::Param& origem = MainTable->param(i);
                atribuiParametro(p, origem.dataType(), origem.value());
            } else {
                db::Field& chave = MainTable->fieldByName(pChaveUnica);
                atribuiParametro(p, chave.dataType(), chave.value());
            }
        }
        query.open();
        if (!query.isEmpty()) {
            // A dummy modify statement lets the fresh values pass through the cache without
            // writing anything.
            if (update)
                update->modifySql().setLines({QStringLiteral("UPDATE DUAL SET DUMMY = DUMMY")});
            MainTable->edit();
            // Fields are matched by position, not by name, so both statements must return their
            // columns in the same order. The smaller count limits the copy: 12 against 10 copies
            // the first 10.
            const int campos = std::min(query.fieldCount(), MainTable->fieldCount());
            for (int i = 0; i < campos; ++i)
                MainTable->field(i).setValue(query.field(i).value());
            MainTable->post();
            MainTable->applyUpdates();
            MainTable->commitUpdates();
        }
    } catch (...) {
        // Without this, the user's next real edit would run the dummy statement and its changes
        // would never be written.
        if (update)
            update->modifySql().setLines(modifyOriginal);
        throw;
    }
    if (update)
        update->modifySql().setLines(modifyOriginal);
}
