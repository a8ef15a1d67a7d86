/*
 * Checks the session's database helpers against a demo database, and HabilitaControles against a
 * form built in memory. SetUp opens a fresh connection and has a Database adopt it before each
 * database test; the helpers take no connection argument, so they work on what that Database
 * holds. A test prepares rows through connection, calls a helper and compares its answer. Where
 * the SQL matters too, a StatementRecorder made after the preparation gives the statement texts
 * and the bound parameters.
 */
#include "tests/session/SessionFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/StatementObserver.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "session/U_Funcoes_Banco.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <functional>

namespace {

class FuncoesBancoTest : public ::testing::Test {
protected:
    void SetUp() override { open(); }
    // SetUp calls this without options; a test that needs other options calls it again, which
    // replaces both objects and discards earlier changes to the members.
    void open(const QString& options = {}) {
        // The Database was handed a raw pointer to the connection, so it goes first, before the
        // assignment below destroys the old connection.
        database.reset();
        connection = tavro_test::openDemo(options);
        database = std::make_unique<db::Database>();
        database->adopt(connection.get());
    }
    // Declared before database because members are destroyed in reverse order: the Database must
    // go while the connection it adopted still exists.
    std::unique_ptr<db::Connection> connection;
    std::unique_ptr<db::Database> database;
};

TEST_F(FuncoesBancoTest, GetNomeEmpresa) {
    // Stored in mixed case, so the expected METALÚRGICA TESTE below proves that the answer is
    // upper-cased, accented letter included.
    connection->execute("update TAVRO_FIS.EMPRESA set RAZAO_SOCIAL = 'Metalúrgica Teste' "
                        "where CODIGO_EMPRESA = 1");
    // Created after the update, so the counts below cover only what GetNomeEmpresa itself sends.
    db::StatementRecorder recorder;
    EXPECT_EQ(GetNomeEmpresa(0), "<Todas>");
    EXPECT_EQ(GetNomeEmpresa(-5), "<Todas>");
    // Zero and negative codes get their fixed text without touching the database.
    EXPECT_TRUE(recorder.statements().empty());

    EXPECT_EQ(GetNomeEmpresa(1), QString::fromUtf8("METALÚRGICA TESTE"));
    ASSERT_EQ(recorder.statements().size(), 1u);
    EXPECT_EQ(recorder.texts().front(),
              "select RAZAO_SOCIAL NOME from TAVRO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa");
    // The integer code is bound as a Float parameter.
    EXPECT_EQ(recorder.statements().front().params.at(0).type, db::DataType::Float);
    // A positive code without a row gives an empty text, not "<Todas>" and not an exception.
    EXPECT_EQ(GetNomeEmpresa(999), "");
}

TEST_F(FuncoesBancoTest, BuscaValorWithAndWithoutCondition) {
    db::StatementRecorder recorder;
    EXPECT_EQ(BuscaValor("TAVRO_FIS.EMPRESA", "NOME_FANTASIA", "CODIGO_EMPRESA", "", 3),
              QVariant(QStringLiteral("SERRA AZUL")));
    EXPECT_EQ(recorder.texts().back(),
              "SELECT NOME_FANTASIA FROM TAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = :1");
    // The key is passed as the number 3 but bound as the text "3".
    EXPECT_EQ(recorder.statements().back().params.at(0).type, db::DataType::String);
    EXPECT_EQ(recorder.statements().back().params.at(0).value, QVariant(QStringLiteral("3")));

    EXPECT_EQ(BuscaValor("TAVRO_FIS.EMPRESA", "NOME_FANTASIA", "CODIGO_EMPRESA", "UF = 'MG'", 3),
              QVariant(QStringLiteral("SERRA AZUL")));
    // AND binds tighter than OR in SQL, so the parentheses keep a condition containing OR from
    // letting in rows with another key.
    EXPECT_EQ(recorder.texts().back(),
              "SELECT NOME_FANTASIA FROM TAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = :1\n"
              "AND (UF = 'MG')");

    // No row is Null, not an error: neither a missing key nor a failed condition.
    EXPECT_FALSE(
        BuscaValor("TAVRO_FIS.EMPRESA", "NOME_FANTASIA", "CODIGO_EMPRESA", "", 999).isValid());
    // Company 3 was found with UF = 'MG' above, so here the key matches and only the extra
    // condition removes the row.
    EXPECT_FALSE(BuscaValor("TAVRO_FIS.EMPRESA", "NOME_FANTASIA", "CODIGO_EMPRESA", "UF = 'SP'", 3)
                     .isValid());
    // A wrong name is the caller's fault and reaches it as a database error.
    EXPECT_THROW(BuscaValor("TAVRO_FIS.EMPRESA", "NAO_EXISTE", "CODIGO_EMPRESA", "", 1),
                 db::DatabaseError);
}

TEST_F(FuncoesBancoTest, SessionQuestions) {
    EXPECT_EQ(GetUsuario(), "ALMOX1");
    EXPECT_EQ(
        GetConfiguracao("plano_contas_unificado"),
        tavro_test::scalar(*connection, "SELECT PLANO_CONTAS_UNIFICADO FROM TAVRO.CONFIG_TAVRO"));
    // With the configuration row gone, the setting is an invalid QVariant instead of an error.
    connection->execute("delete TAVRO.CONFIG_TAVRO");
    EXPECT_FALSE(GetConfiguracao("plano_contas_unificado").isValid());

    connection->execute("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:e); END;",
                        {{"E", db::DataType::Float, 3.0}});
    // The company goes in as the float 3.0 and must come back as an int. The type is checked
    // separately because toInt would also accept a double holding 3.
    const QVariant empresa = GetEmpresaAtual();
    EXPECT_EQ(empresa.typeId(), QMetaType::Int);
    EXPECT_EQ(empresa.toInt(), 3);
}

TEST_F(FuncoesBancoTest, GetDataServidorFollowsTheServerClock) {
    // SetUp has already opened a connection without an offset, so it is replaced by one whose
    // clock runs an hour ahead.
    open(QStringLiteral("clock_offset=3600"));
    const QDateTime local = QDateTime::currentDateTime();
    const QDateTime server = GetDataServidor();
    ASSERT_TRUE(server.isValid());
    // The local time was read first, so the query's duration adds to the difference: a server
    // reading taken one second later gives 3601, within the tolerance of 5.
    EXPECT_NEAR(local.secsTo(server), 3600, 5);
}

TEST_F(FuncoesBancoTest, ProximoSequencial) {
    db::StatementRecorder recorder;
    // The surrounding spaces must be gone from the statement, and the untrimmed and trimmed names
    // must draw successive numbers from the same sequence.
    const double first = ProximoSequencial("  TAVRO_MAT.SQ_NUMERO_REQUISICAO  ");
    EXPECT_EQ(recorder.texts().back(),
              "SELECT TAVRO_MAT.SQ_NUMERO_REQUISICAO.NEXTVAL SEQUENCIAL FROM DUAL");
    EXPECT_EQ(ProximoSequencial("TAVRO_MAT.SQ_NUMERO_REQUISICAO"), first + 1);

    try {
        ProximoSequencial(" TAVRO_MAT.SQ_NAO_EXISTE ");
        // Reached only when nothing was thrown. The message expected below also carries the
        // trimmed name.
        FAIL() << "an unknown sequence gave a number";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QString::fromUtf8("Sequence TAVRO_MAT.SQ_NAO_EXISTE não existe!"));
    }
}

TEST_F(FuncoesBancoTest, GetLogotipoEmpresa) {
    // Every row is cleared, so the result does not depend on which company is current.
    connection->execute("update TAVRO_FIS.EMPRESA set LOGOTIPO = NULL");
    EXPECT_EQ(GetLogotipoEmpresa(), nullptr);

    // Width and height differ so that swapping them would fail the size check.
    QImage logo(24, 12, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    QByteArray png;
    QBuffer buffer(&png);
    logo.save(&buffer, "PNG");
    // Writes to the session's current company, the row chosen by GET_EMPRESA, and binds the bytes
    // as a Blob so that binary data needs no SQL quoting.
    const auto setLogo = [&](const QByteArray& bytes) {
        connection->execute("update TAVRO_FIS.EMPRESA set LOGOTIPO = :l where CODIGO_EMPRESA = "
                            "TAVRO.PKG_TAVRO.GET_EMPRESA",
                            {{"L", db::DataType::Blob, bytes}});
    };
    setLogo(png);
    const auto image = GetLogotipoEmpresa();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), QSize(24, 12));

    // A picture that cannot be read, or no database at all, gives no logo and no error.
    setLogo("not a picture");
    EXPECT_EQ(GetLogotipoEmpresa(), nullptr);
    database->drop();
    database->setParams({"SERVER NAME=sqlite:/nonexistent/dir/x.db"});
    EXPECT_EQ(GetLogotipoEmpresa(), nullptr);
}

TEST_F(FuncoesBancoTest, RegistroAlteradoByState) {
    db::Query q;
    q.setCachedUpdates(true);
    q.sql().add("select CODIGO_EMPRESA, NOME_FANTASIA, LOGOTIPO from TAVRO_FIS.EMPRESA");
    q.sql().add("where CODIGO_EMPRESA = 1");
    EXPECT_FALSE(RegistroAlterado(nullptr));
    EXPECT_FALSE(RegistroAlterado(&q)); // closed

    // Being in edit or insert state is not a change in itself; a field must differ from its
    // starting value. Writing 1.0 over 1 or repeating the same text therefore gives false, while
    // clearing a filled field gives true. An inserted record starts empty, so setting the code to
    // 9 counts.
    struct Case {
        const char* what;
        std::function<void(db::Query&)> act;
        bool expected;
    } cases[] = {
        {"browse", [](db::Query&) {}, false},
        {"edit without change", [](db::Query& d) { d.edit(); }, false},
        {"edit 1 to 1.0",
         [](db::Query& d) {
             d.edit();
             d.fieldByName("CODIGO_EMPRESA").setValue(1.0);
         },
         false},
        {"edit same text",
         [](db::Query& d) {
             d.edit();
             d.fieldByName("NOME_FANTASIA").setAsString("VALE DO AÇO");
         },
         false},
        {"edit text",
         [](db::Query& d) {
             d.edit();
             d.fieldByName("NOME_FANTASIA").setAsString("OUTRO");
         },
         true},
        {"edit to null",
         [](db::Query& d) {
             d.edit();
             d.fieldByName("NOME_FANTASIA").clear();
         },
         true},
        {"edit blob",
         [](db::Query& d) {
             d.edit();
             d.fieldByName("LOGOTIPO").setAsBytes("x");
         },
         true},
        {"insert empty", [](db::Query& d) { d.insert(); }, false},
        {"insert with a default",
         [](db::Query& d) {
             d.insert();
             d.fieldByName("CODIGO_EMPRESA").setAsFloat(9);
         },
         true},
    };
    for (const auto& c : cases) {
        q.open();
        c.act(q);
        EXPECT_EQ(RegistroAlterado(&q), c.expected) << c.what;
        // Dropping the pending edit and closing lets the next case start from the stored row.
        q.cancel();
        q.close();
    }

    // Lines count from 0, so this replaces the where line. The query then opens without rows,
    // which differs from the closed query tested at the start.
    q.sql().setLine(1, "where CODIGO_EMPRESA = -1");
    q.open();
    EXPECT_FALSE(RegistroAlterado(&q)) << "no current record";
}

TEST(HabilitaControles, EditsBecomeReadOnlyOtherInputsDisabledContainersUntouched) {
    ui::Form form;
    auto* panel = new ui::Panel(&form, "Panel1");
    auto* edit = new ui::Edit(panel, "Edit1");
    auto* button = new ui::Button(panel, "Button1");
    auto* speed = new ui::SpeedButton(panel, "SpeedButton1");
    auto* label = new ui::Label(panel, "Label1");
    auto* inner = new ui::Panel(panel, "Panel2");
    auto* check = new ui::CheckBox(inner, "CheckBox1");
    auto* memo = new ui::Memo(inner, "Memo1");
    auto* combo = new ui::ComboBox(inner, "ComboBox1");
    // The DropDown style gives the combo an inner line edit, needed below to show that the walk
    // does not enter it.
    combo->setStyle(ui::ComboBox::Style::DropDown);
    auto* radio = new ui::RadioButton(inner, "RadioButton1");

    HabilitaControles(&form, false);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(edit->isEnabled()) << "an edit stays enabled so its text can be copied";
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(speed->isEnabled());
    EXPECT_FALSE(check->isEnabled()) << "nested containers are visited";
    EXPECT_FALSE(memo->isEnabled());
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_TRUE(inner->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    // Kinds outside the list keep their state, and their inner parts are not visited.
    EXPECT_TRUE(combo->isEnabled());
    // An ASSERT stops the test here, before the next line would dereference a null pointer.
    ASSERT_NE(combo->lineEdit(), nullptr);
    EXPECT_FALSE(combo->lineEdit()->isReadOnly());
    EXPECT_TRUE(radio->isEnabled());

    // Enabling must undo both effects: the edit becomes writable again and the disabled inputs,
    // nested ones included, are enabled.
    HabilitaControles(&form, true);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(speed->isEnabled());
    EXPECT_TRUE(check->isEnabled());
    EXPECT_TRUE(memo->isEnabled());
}

} // namespace
