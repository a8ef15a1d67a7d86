#pragma once
// An item of a new requisition in the item editor, opened by the requisition editor's
// "Adiciona" on the demo database, with the item's values written straight into its record
// and the database figures the save rules change.

#include "tests/requisitions/EditorFixture.h"

#include <QLocale>
#include <QTemporaryDir>

#include <functional>

namespace reqtest {

using Detalhe = TF_Requisicao_Material_Novo_Detalhe;
using Item = TF_Item_Requisicao_Novo;

// The values an item is saved with; a null QVariant leaves the field empty.
struct Valores {
    QVariant material = 1001;
    QVariant almoxarifado = 1;
    QVariant quantidade = 1;
    QVariant unidade = QStringLiteral("UN");
    QVariant empenho = 3101;
    QVariant objetoCusto = 12;
};

class ItemRules : public reqtest::Editor {
protected:
    // Opens a new requisition of `requisitante` with movement type `tipo`, adds an item and
    // runs `acao` on the item editor while it is shown; the item editor and the editor are
    // then left without saving anything more.
    void comItem(int tipo, const std::function<void(Detalhe&, Item&)>& acao,
                 const QString& requisitante = QStringLiteral("1")) {
        Detalhe* editor = nullptr;
        novo(
            [&](Detalhe& ed) {
                editor = &ed;
                preenche(ed.DBEdit4, requisitante);
                preenche(ed.DBEdit6, QString::number(tipo));
                uitest::click(ed.SpeedButton2);
                descarta(ed);
            },
            [&] {
                modal.then(QStringLiteral("F_Item_Requisicao_Novo"), [&](ui::Form& f) {
                    auto& item = static_cast<Item&>(f);
                    acao(*editor, item);
                    item.Cancela();
                    item.close();
                });
            });
    }

    // Writes the item's values with the focus on the unit field, whose exit step only
    // converts the quantity, so that the save rules alone decide.
    static void preencheItem(Item& item, const Valores& v) {
        item.setActiveControl(item.DBEdit11);
        db::Query& q = *item.MainTable;
        auto poe = [&q](const char* campo, const QVariant& valor) {
            db::Field& f = q.fieldByName(QString::fromLatin1(campo));
            if (valor.isValid())
                f.setValue(valor);
            else
                f.clear();
        };
        poe("CODIGO_MATERIAL", v.material);
        poe("CODIGO_ALMOXARIFADO", v.almoxarifado);
        poe("QUANTIDADE_DIGITADA_RET", v.quantidade);
        poe("CODIGO_UNIDADE_DIGITADA_RET", v.unidade);
        poe("CODIGO_EMPENHO", v.empenho);
        poe("CODIGO_OBJETO_CUSTO", v.objetoCusto);
    }

    long long itensDe(const db::Query& cab) {
        return valor(QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.ITEM_REQUISICAO WHERE "
                                    "ANO_REQUISICAO = %1 AND NUMERO_REQUISICAO = %2")
                         .arg(cab.fieldByName(QStringLiteral("ANO_REQUISICAO")).asInteger())
                         .arg(cab.fieldByName(QStringLiteral("NUMERO_REQUISICAO")).asInteger()))
            .toLongLong();
    }
    long long movimentos() {
        return valor(QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.MOVIMENTO_ESTOQUE"))
            .toLongLong();
    }
    double saldo(int material, int almoxarifado) {
        return valor(QStringLiteral("SELECT QUANTIDADE FROM TAVRO_MAT.ESTOQUE WHERE "
                                    "CODIGO_MATERIAL = %1 AND CODIGO_ALMOXARIFADO = %2")
                         .arg(material)
                         .arg(almoxarifado))
            .toDouble();
    }
    // The balance of every stock record equals its ledger.
    void livroConfere() {
        EXPECT_EQ(valor(QStringLiteral(
                            "SELECT COUNT(1) FROM TAVRO_MAT.ESTOQUE E WHERE E.QUANTIDADE <> "
                            "(SELECT NVL(SUM(DECODE(M.OPERACAO, 'E', M.QUANTIDADE, "
                            "-M.QUANTIDADE)), 0) FROM TAVRO_MAT.MOVIMENTO_ESTOQUE M WHERE "
                            "M.CODIGO_MATERIAL = E.CODIGO_MATERIAL AND M.CODIGO_ALMOXARIFADO = "
                            "E.CODIGO_ALMOXARIFADO)"))
                      .toLongLong(),
                  0);
    }
};

// The item rules on a demo another storekeeper can reach at the same time: on SQLite a file of
// its own (`url`, options after "?"), which another connection or process opens; on PostgreSQL
// the test's server database.
class SharedDemo : public ItemRules {
protected:
    void SetUp() override {
        if (motor == reqtest::Motor::PostgreSQL) {
            abre();
        } else {
            ASSERT_TRUE(dir.isValid());
            const QString arquivo = dir.filePath(QStringLiteral("suite.db"));
            suite::install();
            {
                auto c = db::Connection::open(QStringLiteral("sqlite:") + arquivo +
                                              QStringLiteral("?user=ALMOX1"));
                auto* sqlite = dynamic_cast<db::SqliteConnection*>(c.get());
                ASSERT_TRUE(sqlite);
                suite::createDatabase(sqlite->handle());
                suite::loadDemo(sqlite->handle(), QDate::currentDate());
            }
            url = QStringLiteral("sqlite:") + arquivo;
            connection = db::Connection::open(url + QStringLiteral("?user=ALMOX1"));
            database = std::make_unique<db::Database>();
            database->adopt(connection.get());
        }
        F_PesquisaGlobal = ui::Form::create<TF_PesquisaGlobal>(nullptr);
        F_PesquisaGlobal5 = ui::Form::create<TF_PesquisaGlobal5>(nullptr);
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    void TearDown() override {
        ItemRules::TearDown();
        QLocale::setDefault(QLocale::c());
    }

    QTemporaryDir dir;
    QString url;
};

} // namespace reqtest
