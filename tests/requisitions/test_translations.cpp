// Every window and message of the module in Portuguese, Spanish and English: a storekeeper's
// walk through the browser, its filter and listing, the editor with each of its lookups, the
// item editor with its lookups, the stock consultation with its chart, the printout, the close
// prompt and the item commands' refusals, with every text shown (captions, hints, menus,
// column titles, translated values, report labels, messages) checked against the language's
// translation file. Anything left in another language is reported with where it was seen;
// translation_exceptions.txt beside this file lists what is deliberately not translated.

#include "platform/lang/LangDispatcher.h"
#include "platform/report/Report.h"
#include "platform/ui/Grids.h"
#include "requisitions/U_Consulta_Estoque.h"
#include "requisitions/U_Grafico_Distribuicao_Estoque.h"
#include "search/C_FiltroGlobal.h"
#include "search/C_PesquisaGlobal2.h"
#include "tests/requisitions/ItemFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTranslator>
#include <QXmlStreamReader>

#include <map>
#include <set>

namespace {

using reqtest::Detalhe;
using reqtest::Item;

// The texts of one language: the translations of its file (the sources, for Portuguese),
// with "%1"-style texts kept as patterns.
struct Catalogo {
    QSet<QString> textos;
    std::vector<QRegularExpression> modelos;

    void acrescenta(const QString& texto) {
        if (texto.isEmpty())
            return;
        textos.insert(texto);
        static const QRegularExpression argumento(QStringLiteral("%\\d"));
        if (!texto.contains(argumento))
            return;
        QString padrao = QRegularExpression::escape(texto);
        // escape() puts a backslash before the "%" of "%1".
        padrao.replace(QRegularExpression(QStringLiteral("\\\\?%\\d")), QStringLiteral(".*"));
        modelos.emplace_back(QStringLiteral("^") + padrao + QStringLiteral("$"),
                             QRegularExpression::DotMatchesEverythingOption);
    }
    bool contem(const QString& texto) const {
        if (textos.contains(texto))
            return true;
        for (const QRegularExpression& m : modelos)
            if (m.match(texto).hasMatch())
                return true;
        return false;
    }
};

// Reads a translation file: its sources into `fontes`, its finished translations into
// `traducoes`; returns the messages without a finished translation ("context: source").
QStringList leTraducoes(const QString& arquivo, Catalogo& fontes, Catalogo& traducoes) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << arquivo.toStdString();
        return {};
    }
    QStringList pendentes;
    QXmlStreamReader xml(&f);
    QString contexto, fonte;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            contexto = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            fonte = xml.readElementText();
            fontes.acrescenta(fonte);
        } else if (xml.name() == QLatin1String("translation")) {
            const QString tipo = xml.attributes().value(QLatin1String("type")).toString();
            const QString texto = xml.readElementText();
            if (tipo == QLatin1String("vanished") || tipo == QLatin1String("obsolete"))
                continue;
            if (tipo == QLatin1String("unfinished") || texto.isEmpty())
                pendentes << contexto + QStringLiteral(": ") + fonte;
            else
                traducoes.acrescenta(texto);
        }
    }
    if (xml.hasError())
        ADD_FAILURE() << arquivo.toStdString() << ": " << xml.errorString().toStdString();
    return pendentes;
}

// What is deliberately shown as it is: "text: ..." lines (a text in any language) and
// "object: FORM/OBJECT" lines (a control showing data, never a caption).
struct Excecoes {
    QSet<QString> textos;
    QSet<QString> objetos;
};

Excecoes leExcecoes() {
    Excecoes e;
    QFile f(QStringLiteral(TAVRO_TRANSLATION_EXCEPTIONS));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ADD_FAILURE() << "cannot read " << TAVRO_TRANSLATION_EXCEPTIONS;
        return e;
    }
    while (!f.atEnd()) {
        const QString linha = QString::fromUtf8(f.readLine()).trimmed();
        if (linha.startsWith(QLatin1String("text: ")))
            e.textos.insert(linha.mid(6));
        else if (linha.startsWith(QLatin1String("object: ")))
            e.objetos.insert(linha.mid(8));
    }
    return e;
}

// Asked last, after the module's and Qt's translators: records what the module asked for
// and no translation answered.
class SemTraducao : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* contexto, const char* fonte, const char*, int) const override {
        // Qt's own classes have English texts and are translated by Qt's own file.
        if (contexto && fonte && *fonte && !(contexto[0] == 'Q' && QChar(contexto[1]).isUpper()))
            faltas.insert(QString::fromUtf8(contexto) + QStringLiteral(": ") +
                          QString::fromUtf8(fonte));
        return {};
    }
    mutable std::set<QString> faltas;
};

struct Visto {
    QString onde;
    QString texto;
};

class Translations : public reqtest::ItemRules {
protected:
    void SetUp() override {
        ItemRules::SetUp();
        F_PesquisaGlobal2 = ui::Form::create<TF_PesquisaGlobal2>(nullptr);
        ASSERT_TRUE(FiltroGlobal_Registrado);
        QCoreApplication::installTranslator(&semTraducao);
        const QString pasta = QStringLiteral(TAVRO_TRANSLATIONS_DIR);
        pendentes << leTraducoes(pasta + QStringLiteral("/saida_materiais_es.ts"),
                                 catalogos[lang::LangDispatcher::Portuguese],
                                 catalogos[lang::LangDispatcher::Spanish]);
        pendentes << leTraducoes(pasta + QStringLiteral("/saida_materiais_en.ts"),
                                 catalogos[lang::LangDispatcher::Portuguese],
                                 catalogos[lang::LangDispatcher::English]);
        excecoes = leExcecoes();
    }
    void TearDown() override {
        QCoreApplication::removeTranslator(&semTraducao);
        if (F_PesquisaGlobal2)
            F_PesquisaGlobal2->free();
        F_PesquisaGlobal2 = nullptr;
        ItemRules::TearDown();
    }

    static QString caminho(const QObject* o) {
        const auto* form =
            qobject_cast<const QWidget*>(o)
                ? ui::parentForm(const_cast<QWidget*>(qobject_cast<const QWidget*>(o)))
                : nullptr;
        return (form ? form->objectName() : QStringLiteral("?")) + u'/' + o->objectName();
    }

    void ve(const QObject* o, const QString& texto) {
        if (!excecoes.objetos.contains(caminho(o)))
            vistos.push_back({caminho(o), texto});
    }

    // Every text a window shows of its own: not what its data controls hold.
    void colhe(QWidget* janela) {
        vistos.push_back(
            {janela->objectName() + QStringLiteral("/caption"), janela->windowTitle()});
        const QList<QWidget*> filhos = janela->findChildren<QWidget*>();
        for (QWidget* w : filhos) {
            const QString classe = ui::componentClass(w);
            if (classe == QLatin1String("TDBText") || classe == QLatin1String("TDBSumText") ||
                classe == QLatin1String("TDBEdit") ||
                classe == QLatin1String("TDBLookupComboBox") || qobject_cast<QLineEdit*>(w))
                continue;
            if (!w->toolTip().isEmpty())
                ve(w, w->toolTip());
            if (auto* l = qobject_cast<QLabel*>(w))
                ve(w, l->text());
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                ve(w, b->text());
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                ve(w, g->title());
            else if (auto* t = qobject_cast<QTabWidget*>(w))
                for (int i = 0; i < t->count(); ++i)
                    ve(w, t->tabText(i));
            else if (auto* c = qobject_cast<QComboBox*>(w))
                for (int i = 0; i < c->count(); ++i)
                    ve(w, c->itemText(i));
            else if (auto* lista = qobject_cast<QListWidget*>(w))
                for (int i = 0; i < lista->count(); ++i)
                    ve(w, lista->item(i)->text());
            else if (auto* v = qobject_cast<QChartView*>(w))
                ve(w, v->chart()->title());
            if (auto* grade = dynamic_cast<ui::DatasetGrid*>(w))
                colheGrade(grade);
        }
        for (QAction* a : janela->findChildren<QAction*>())
            if (!a->isSeparator())
                ve(a, a->text().section(u'\t', 0, 0));
    }

    void colheGrade(ui::DatasetGrid* grade) {
        QAbstractItemModel* m = grade->model();
        for (int c = 0; c < m->columnCount(); ++c) {
            if (grade->isColumnHidden(c))
                continue;
            ve(grade, m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            // Values the module translates are checked on the rows shown.
            if (grade->column(c)->valueContext)
                for (int r = 0; r < std::min(m->rowCount(), 40); ++r)
                    ve(grade, m->data(m->index(r, c), Qt::DisplayRole).toString());
        }
    }

    void colheRelatorio(const report::Report& r) {
        vistos.push_back({QStringLiteral("report/title"), r.title});
        for (const auto& banda : r.bands())
            for (const auto& e : banda->elements())
                if (const auto* l = dynamic_cast<const report::Label*>(e.get()))
                    vistos.push_back({QStringLiteral("report/") + e->name(), l->caption});
    }

    // Each modal window of the walk: its texts, then what a storekeeper does in it.
    void exploraModal(ui::Form& f) {
        colhe(&f);
        const QString nome = f.objectName();
        if (auto* ed = dynamic_cast<Detalhe*>(&f)) {
            exploraEditor(*ed);
        } else if (auto* item = dynamic_cast<Item*>(&f)) {
            for (const char* botao : {"b_material", "b_almoxarifado", "b_equipamento", "b_empenho",
                                      "b_objeto_custo", "b_unidade"})
                uitest::find<ui::SpeedButton>(item, QString::fromLatin1(botao))->click();
            preenche(item->DBEdit1, QStringLiteral("1001"));
            colhe(item); // the stock panel of a material
            item->Cancela();
            item->close();
        } else if (auto* consulta = dynamic_cast<TF_Consulta_Estoque*>(&f)) {
            consulta->NumEdit1->SetValue(1001);
            consulta->NumEdit1Exit(consulta->NumEdit1);
            colhe(consulta);
            consulta->SpeedButton2->click();
            consulta->close();
        } else {
            // Search dialogs, the filter, the chart: seen, then left.
            f.close();
        }
        uitest::settle();
        EXPECT_FALSE(f.isVisible()) << nome.toStdString();
    }

    void exploraEditor(Detalhe& ed) {
        if (ed.Q_Item_Requisicao.active() && !ed.Q_Item_Requisicao.isEmpty()) {
            // A requisition with items: its printout.
            ed.B_Print->click();
            ed.close();
            return;
        }
        for (ui::SpeedButton* b :
             {ed.b_solicitante, ed.b_movimentacao, ed.b_pesquisaOrdemServicoFrotas,
              ed.b_pesquisaOrdemServicoManutencaoIndustrial, ed.b_pesquisaOrdemProducao})
            b->click();
        // No item yet: the item commands refuse.
        uitest::click(ed.SpeedButton4);
        ed.SpeedButton5->click();
        preenche(ed.DBEdit4, QStringLiteral("1"));
        preenche(ed.DBEdit6, QStringLiteral("10"));
        colhe(&ed);
        uitest::click(ed.SpeedButton2);
        ed.B_Print->click();
        // The close prompt of changed data: answered No, nothing is kept.
        ed.MainTable->edit();
        ed.MainTable->fieldByName(QStringLiteral("DOCUMENTO")).setAsString(QStringLiteral("X"));
        dialogs.answer(ui::mrNo);
        ed.close();
    }

    // The walk in the active language; what it saw is in `vistos`.
    void caminha() {
        vistos.clear();
        dialogs.clear();
        semTraducao.faltas.clear();
        const ui::ModalHook antes = ui::setModalHook([this](ui::Form& f) { exploraModal(f); });
        const report::Report::PreviewHook relatorioAntes =
            report::Report::setPreviewHook([this](report::Report& r) { colheRelatorio(r); });
        abreBrowser();
        colhe(browser);
        browser->B_Filtro->click();
        browser->B_Print->click();
        uitest::click(browser->B_Novo);
        uitest::settle();
        // An existing requisition with items, for its printout.
        db::Query& r = browser->Q_Requisicao;
        for (r.first(); !r.eof(); r.next())
            if (r.fieldByName(QStringLiteral("NUMERO_REQUISICAO")).asInteger() == 2)
                break;
        EXPECT_FALSE(r.eof());
        uitest::click(browser->B_Altera);
        uitest::settle();
        report::Report::setPreviewHook(relatorioAntes);
        ui::setModalHook(antes);
        for (const auto& m : dialogs.messages()) {
            vistos.push_back({QStringLiteral("message"), m.text});
            vistos.push_back({QStringLiteral("message/title"), m.title});
        }
    }

    bool doIdioma(int idioma, const QString& texto) const {
        const QString t = texto.trimmed();
        static const QRegularExpression letra(QStringLiteral("\\p{L}"));
        if (!t.contains(letra) || excecoes.textos.contains(t))
            return true;
        const Catalogo& c = catalogos.at(idioma);
        if (c.contem(texto) || c.contem(t))
            return true;
        // A hint may name its key after the text ("Busca requisições solicitadas (F5)").
        static const QRegularExpression tecla(
            QStringLiteral("^(.+) \\((F\\d+|(Ctrl|Alt|Shift)\\+\\S+|Esc|Ins|Del|Enter)\\)$"));
        if (const auto m = tecla.match(t); m.hasMatch())
            return doIdioma(idioma, m.captured(1));
        // A message of several lines is read line by line ("Atenção!\rline 2\rline 3").
        const QStringList linhas =
            t.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
        if (linhas.size() < 2)
            return false;
        for (const QString& l : linhas)
            if (!doIdioma(idioma, l))
                return false;
        return true;
    }

    std::map<int, Catalogo> catalogos;
    QStringList pendentes;
    Excecoes excecoes;
    SemTraducao semTraducao;
    std::vector<Visto> vistos;
};

TEST_F(Translations, EveryTranslationIsFinished) {
    EXPECT_TRUE(pendentes.isEmpty()) << pendentes.join(u'\n').toStdString();
}

TEST_F(Translations, EveryWindowAndMessageSpeaksTheSessionsLanguage) {
    lang::LangDispatcher idiomas;
    const std::pair<int, const char*> casos[] = {
        {lang::LangDispatcher::Portuguese, "Portuguese"},
        {lang::LangDispatcher::Spanish, "Spanish"},
        {lang::LangDispatcher::English, "English"},
    };
    for (const auto& [idioma, nome] : casos) {
        idiomas.setActiveLanguage(idioma);
        QCoreApplication::processEvents();
        caminha();
        EXPECT_EQ(dialogs.pendingAnswers(), 0u) << nome;
        QStringList fora;
        for (const Visto& v : vistos)
            if (!doIdioma(idioma, v.texto))
                fora << v.onde + QStringLiteral(": ") + v.texto;
        fora.removeDuplicates();
        EXPECT_TRUE(fora.isEmpty()) << "left in another language in " << nome << ":\n"
                                    << fora.join(u'\n').toStdString();
        // The walk saw the windows it went through, the messages among them.
        QStringList janelas;
        for (const Visto& v : vistos)
            janelas << v.onde.section(u'/', 0, 0);
        for (const char* janela :
             {"F_Requisicao_Material_Novo", "F_FiltroGlobal", "F_Requisicao_Material_Novo_Detalhe",
              "F_Item_Requisicao_Novo", "F_Consulta_Estoque", "F_Grafico_Distribuicao_Estoque",
              "F_PesquisaGlobal", "F_PesquisaGlobal5", "report", "message"})
            EXPECT_TRUE(janelas.contains(QString::fromLatin1(janela))) << janela << " " << nome;
        if (idioma != lang::LangDispatcher::Portuguese) {
            QStringList faltas(semTraducao.faltas.begin(), semTraducao.faltas.end());
            EXPECT_TRUE(faltas.isEmpty())
                << "asked of the translator without a translation in " << nome << ":\n"
                << faltas.join(u'\n').toStdString();
        }
    }
    idiomas.setActiveLanguage(lang::LangDispatcher::Portuguese);
}

// A message shown with a text written in the call never reaches the translator.
TEST(TranslationsInSource, NoMessageIsShownWithAnUntranslatedLiteral) {
    static const QRegularExpression chamada(
        QStringLiteral("\\b(MessageDlg|MessageBox|InputBox|InputQuery|ShowMessage)\\s*\\(\\s*"
                       "((QStringLiteral|QString::fromUtf8|QLatin1String)\\s*\\(\\s*)?u?\""));
    QStringList achados;
    for (const char* pasta : {"forms", "search", "requisitions", "session", "controls", "module",
                              "platform/ui", "platform/report"}) {
        QDir dir(QStringLiteral(TAVRO_SOURCE_DIR "/") + QString::fromLatin1(pasta));
        for (const QString& nome : dir.entryList({QStringLiteral("*.cpp")}, QDir::Files)) {
            QFile f(dir.filePath(nome));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
            const QString texto = QString::fromUtf8(f.readAll());
            for (auto it = chamada.globalMatch(texto); it.hasNext();) {
                const auto m = it.next();
                achados << QStringLiteral("%1/%2:%3")
                               .arg(QString::fromLatin1(pasta), nome)
                               .arg(texto.left(m.capturedStart()).count(u'\n') + 1);
            }
        }
    }
    EXPECT_TRUE(achados.isEmpty()) << achados.join(u'\n').toStdString();
}

} // namespace
