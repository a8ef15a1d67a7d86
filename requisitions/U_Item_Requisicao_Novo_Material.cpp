// The material of an item and what follows from it: block check, name and unit, default
// unit, the user's permission on its group and family, the group's single commitment; the
// material and unit lookups; the quantity in the material's own unit and its value; the
// stock panel and the storage address.

#include "requisitions/U_Item_Requisicao_Novo.h"

#include "platform/db/DisplayFormat.h"
#include "platform/db/SqlLiteral.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "requisitions/U_Requisicao_Material_Novo_Detalhe.h"
#include "requisitions/rules/MaterialRules.h"
#include "search/C_PesquisaGlobal.h"
#include "session/U_Funcoes_Banco.h"

#include <QScopeGuard>

#include <cmath>

// The order of the steps is fixed by what they read: the block check comes first and supplies the
// material's row, the permission check precedes the warehouse proposal, and the stock panel and
// address come last because they need the warehouse.
void TF_Item_Requisicao_Novo::DBEdit1Exit(QObject*) {
    if (DBEdit1->text().isEmpty() || !itemEmEdicao())
        return;
    db::Query& item = *MainTable;
    db::Field& material = item.fieldByName(QStringLiteral("CODIGO_MATERIAL"));
    auto campo = [&item](const char* nome) -> db::Field& {
        return item.fieldByName(QString::fromUtf8(nome));
    };

    // A blocked material (its latest block entry is "B") is refused and erased.
    Q_Verifica.close();
    Q_Verifica.paramByName(QStringLiteral("CODIGO_MATERIAL")).setAsFloat(material.asFloat());
    Q_Verifica.open();
    // The outcome is set just when the material is refused. A material without a row in the view
    // is passed on as an empty type, not as an error.
    if (const rules::Outcome bloqueio = rules::checaBloqueio(
            Q_Verifica.isEmpty() ? QString()
                                 : Q_Verifica.fieldByName(QStringLiteral("TIPO")).asString())) {
        ui::MessageBox(bloqueio->message, bloqueio->title, ui::MsgIcon::Warning);
        // Control and field are both emptied before the abort, so the refused code cannot remain
        // in the item.
        DBEdit1->clear();
        material.clear();
        setActiveControl(DBEdit1);
        ui::Abort();
    }

    // Two conditions decide what is reset below. With codigoMaterial at 120, leaving 120 again
    // keeps everything, while 121 clears the old figures. A codigoMaterial of 0 means no material
    // was accepted yet and matches nothing. In an item that is not new, these fields are kept.
    const bool novo = itemNovo();
    // Leaving the material again without changing it (the focus passing through it, or the
    // save running its exit step) keeps the unit and commitment entered for it since.
    const bool mesmoMaterial = codigoMaterial != 0 && material.asInteger() == codigoMaterial;
    // The figures of another material (its quantity in its own unit, its cost and value)
    // go with it: they are worked out again for this one when its quantity is left.
    if (novo && !mesmoMaterial)
        for (const char* nome :
             {"CODIGO_UNIDADE_DIGITADA_RET", "CODIGO_EMPENHO", "Descrição Objeto Custo",
              "DESCRICAO_EMPENHO", "QUANTIDADE_RETIRADA", "VALOR_UNITARIO", "VALOR_SAIDA"})
            campo(nome).clear();

    // The block check read the material's row already: its name, unit, group, family and
    // own warehouse come from there. A code the view does not list is looked up in the
    // table itself.
    const bool lido = !Q_Verifica.isEmpty();
    // Turns a null column into an empty QVariant, so the item's field becomes null as well.
    auto doMaterial = [this](const char* coluna) {
        const db::Field& f = Q_Verifica.fieldByName(QString::fromLatin1(coluna));
        return f.isNull() ? QVariant() : f.value();
    };
    if (lido) {
        // A row of another type gives no name and no unit, the same result the TIPO_MATERIAL
        // condition gives in the branch that looks in the table.
        const bool eMaterial = Q_Verifica.fieldByName(QStringLiteral("TIPO_MATERIAL")).asString() ==
                               QLatin1String("M");
        campo("Nome Material").setValue(eMaterial ? doMaterial("NOME") : QVariant());
        campo("CODIGO_UNIDADE_MEDIDA")
            .setValue(eMaterial ? doMaterial("CODIGO_UNIDADE_MEDIDA") : QVariant());
    } else {
        const QString tabela = QStringLiteral("TAVRO_MAT.MATERIAL");
        const QString chave = QStringLiteral("CODIGO_MATERIAL");
        const QString soMateriais = QStringLiteral("TIPO_MATERIAL = 'M'");
        const QVariant codigo(material.asFloat());
        campo("Nome Material")
            .setValue(BuscaValor(tabela, QStringLiteral("NOME"), chave, soMateriais, codigo));
        campo("CODIGO_UNIDADE_MEDIDA")
            .setValue(BuscaValor(tabela, QStringLiteral("CODIGO_UNIDADE_MEDIDA"), chave,
                                 soMateriais, codigo));
    }

    // The unit with the smallest factor is the one the storekeeper counts in.
    db::Field& unidade = campo("CODIGO_UNIDADE_DIGITADA_RET");
    // The null test protects a unit the user chose for the same material; after a change of
    // material the field has just been cleared and is filled here.
    if (novo && unidade.isNull()) {
        db::Query q;
        q.sql().setLines(sqlUnidadePadrao());
        q.paramByName(QStringLiteral("codigo_material")).setAsFloat(material.asFloat());
        q.open();
        if (!q.isEmpty())
            unidade.setAsString(q.fieldByName(QStringLiteral("Codigo")).asString());
    }

    TF_Requisicao_Material_Novo_Detalhe* ed = editor_.data();
    // The permission and the warehouse proposal apply while the detail editor is adding; without
    // an editor, or when it is changing an item, both are skipped.
    if (ed && ed->adiciona) {
        if (material.asInteger() != 0) {
            rules::GrupoFamilia gf;
            if (lido) {
                gf.grupo = Q_Verifica.fieldByName(QStringLiteral("CODIGO_GRUPO")).asInteger();
                gf.familia = Q_Verifica.fieldByName(QStringLiteral("CODIGO_FAMILIA")).asInteger();
            } else {
                // Without a row from the block check, group and family are read separately by the
                // typed code.
                gf = rules::grupoFamilia(DBEdit1->text().trimmed().toInt());
            }
            // A refusal ends the step before codigoMaterial is updated, so the refused material is
            // still treated as a change when the field is left again.
            if (const rules::Outcome recusa =
                    rules::checaPermissaoGrupo(gf.grupo, gf.familia, usuarioAtual())) {
                ui::MessageDlg(recusa->message, ui::MsgDlgType::Error, ui::mbOK);
                setActiveControl(DBEdit1);
                ui::Abort();
            }
        }
        // The warehouse is proposed once per material. Leaving the field again with the same code
        // does not overwrite a warehouse the user has picked since.
        if (material.asInteger() != codigoMaterial) {
            codigoMaterial = material.asInteger();
            // A pointer is passed when the row was read, even if its warehouse is null; nullptr
            // says that the material's own warehouse has not been looked up.
            const QVariant proprio = lido ? doMaterial("CODIGO_ALMOXARIFADO") : QVariant();
            propoeAlmoxarifado(material.asFloat(), valorCabecalho("CODIGO_EMPRESA").toDouble(),
                               lido ? &proprio : nullptr);
        }
    }

    // A group that carries exactly one commitment charges it, and the field is locked.
    {
        // Runs on every exit, not just for a changed material, so that the lock is also lifted
        // when the new group has no single commitment. A single one replaces whatever commitment
        // the item held.
        const rules::EmpenhoDoGrupo empenho = rules::empenhoDoGrupo(material.asFloat());
        if (empenho.unico) {
            campo("CODIGO_EMPENHO").setValue(empenho.codigo);
            campo("DESCRICAO_EMPENHO").setValue(empenho.descricao);
        }
        trava(DBEdit6, !empenho.unico);
        trava(b_empenho, !empenho.unico);
    }

    // Both read CODIGO_ALMOXARIFADO from the item, so they must come after the warehouse proposal
    // above.
    AtualizaPosicaoEstoque(true);
    AtualizaEnderecoAlmoxarifado();
}

void TF_Item_Requisicao_Novo::b_materialClick(QObject* Sender) {
    if (!F_PesquisaGlobal || !itemEmEdicao())
        return;
    F_PesquisaGlobal->Query.sql().clear();
    F_PesquisaGlobal->Query.sql().setLines(sqlPesquisaMaterial());
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = true;
    // The colours are asked once per material while the dialog is open.
    bloqueados_.clear();
    ui::DatasetGrid* grade = F_PesquisaGlobal->DBGrid1;
    grade->onDrawColumnCell = [this](QObject* s, ui::DrawCellArgs& c) { CorGridPesquisa(s, c); };
    QVariant codigo;
    {
        // The grid belongs to the shared dialog. The guard detaches the handler on every way out,
        // an exception included; otherwise the asset and unit lookups would be coloured by this
        // method, which takes their codes for materials.
        const auto desliga = qScopeGuard([this, grade] {
            grade->onDrawColumnCell = nullptr;
            bloqueados_.clear();
        });
        codigo = F_PesquisaGlobal->Open();
    }
    if (!db::hasValue(codigo))
        return;
    MainTable->fieldByName(QStringLiteral("CODIGO_MATERIAL")).setValue(codigo);
    // A material picked from the list goes through the same block and permission checks as a typed
    // one.
    DBEdit1Exit(Sender);
}

void TF_Item_Requisicao_Novo::CorGridPesquisa(QObject*, ui::DrawCellArgs& Cell) {
    // The focused cell is painted white without asking for its block state, so a blocked material
    // does not show in red while it is selected.
    if (Cell.selected && Cell.focused) {
        Cell.fontColor = Qt::white;
    } else {
        const QVariant codigo = Cell.value(QString::fromUtf8("Código"));
        const double chave = codigo.toDouble();
        // Painting repeats with every scroll and redraw, so the answer is kept by material code
        // and the query runs on a miss alone. b_materialClick empties the map before and after the
        // dialog, so a block entered between two lookups is seen.
        auto achado = bloqueados_.constFind(chave);
        if (achado == bloqueados_.constEnd()) {
            Q_Bloqueado.close();
            Q_Bloqueado.paramByName(QStringLiteral("CODIGO_MATERIAL")).setAsFloat(chave);
            Q_Bloqueado.open();
            const bool bloqueado =
                Q_Bloqueado.fieldByName(QStringLiteral("BLOQUEADO")).asString() ==
                QLatin1String("B");
            Q_Bloqueado.close();
            achado = bloqueados_.insert(chave, bloqueado);
        }
        if (achado.value())
            Cell.fontColor = Qt::red;
    }
    // Has to come last: it draws the cell with the colour chosen above.
    Cell.defaultDraw();
}

void TF_Item_Requisicao_Novo::b_unidadeClick(QObject*) {
    setActiveControl(DBEdit11);
    if (!F_PesquisaGlobal || !itemEmEdicao())
        return;
    F_PesquisaGlobal->Query.sql().clear();
    F_PesquisaGlobal->Query.sql().setLines(sqlPesquisaUnidade());
    F_PesquisaGlobal->ResultField = 2;
    // The other lookups switch WordSearch on in the same dialog, so it has to be switched off here
    // explicitly.
    F_PesquisaGlobal->WordSearch = false;
    F_PesquisaGlobal->Query.paramByName(QStringLiteral("codigo_material"))
        .setAsFloat(MainTable->fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat());
    const QVariant unidade = F_PesquisaGlobal->Open();
    // Just the unit is written. The quantity in the material's own unit follows when DBEdit2Exit
    // runs.
    if (db::hasValue(unidade))
        MainTable->fieldByName(QStringLiteral("CODIGO_UNIDADE_DIGITADA_RET"))
            .setAsString(unidade.toString());
}

// An empty result means that the quantity fits; otherwise it is the message to show, with the
// field's caption in it.
QString TF_Item_Requisicao_Novo::quantidadeNaoCabe(double quantidade, const QString& campo) {
    return rules::quantidadeNaoCabe(quantidade, campo);
}

void TF_Item_Requisicao_Novo::DBEdit2Exit(QObject*) {
    if (!itemEmEdicao())
        return;
    db::Query& item = *MainTable;
    // The typed quantity is tested before the conversion, so a figure that does not fit is neither
    // sent to the database nor written to the calculated fields.
    const QString grande =
        quantidadeNaoCabe(item.fieldByName(QStringLiteral("QUANTIDADE_DIGITADA_RET")).asFloat(),
                          Label_Quantidade->caption());
    if (!grande.isEmpty()) {
        ui::MessageDlg(grande, ui::MsgDlgType::Warning, ui::mbOK);
        if (ui::canTakeFocus(DBEdit2))
            setActiveControl(DBEdit2);
        ui::Abort();
    }
    const db::Field& material = item.fieldByName(QStringLiteral("CODIGO_MATERIAL"));
    // Without a material there is nothing to convert by, so the calculated fields are left alone.
    if (material.isNull())
        return;
    db::Query q;
    q.sql().setLines(sqlConversao());
    q.paramByName(QStringLiteral("codigo_unidade_medida"))
        .setAsString(item.fieldByName(QStringLiteral("CODIGO_UNIDADE_DIGITADA_RET")).asString());
    q.paramByName(QStringLiteral("quantidade"))
        .setAsFloat(item.fieldByName(QStringLiteral("QUANTIDADE_DIGITADA_RET")).asFloat());
    q.paramByName(QStringLiteral("codigo_empresa"))
        .setAsFloat(valorCabecalho("CODIGO_EMPRESA").toDouble());
    q.paramByName(QStringLiteral("codigo_material")).setAsFloat(material.asFloat());
    q.paramByName(QStringLiteral("data")).setAsDateTime(valorCabecalho("DATA").toDateTime());
    q.open();
    // The value is worked out from the converted quantity, not the typed one: 3 boxes that convert
    // to 36 pieces at an average cost of 2.50 give VALOR_SAIDA 90.00.
    const double convertida = q.fieldByName(QStringLiteral("quantidade_convertida")).asFloat();
    const double custo = q.fieldByName(QStringLiteral("custo_medio")).asFloat();
    item.fieldByName(QStringLiteral("QUANTIDADE_RETIRADA")).setAsFloat(convertida);
    item.fieldByName(QStringLiteral("VALOR_UNITARIO")).setAsFloat(custo);
    item.fieldByName(QStringLiteral("VALOR_SAIDA")).setAsFloat(custo * convertida);
}

void TF_Item_Requisicao_Novo::AtualizaPosicaoEstoque(bool mostra) {
    // pnlPosicaoEstoqueOFF covers the figures whenever there are none to show, so closing the
    // query and showing the panel go together.
    if (!mostra) {
        Q_PosicaoEstoque.close();
        pnlPosicaoEstoqueOFF->setVisible(true);
        return;
    }
    const db::Field* material = MainTable && MainTable->active()
                                    ? &MainTable->fieldByName(QStringLiteral("CODIGO_MATERIAL"))
                                    : nullptr;
    const db::Field* almoxarifado =
        material ? &MainTable->fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")) : nullptr;
    // The order of the tests matters: almoxarifado is a null pointer when material is, and the
    // first test stops before it is used.
    if (!material || material->isNull() || almoxarifado->isNull()) {
        pnlPosicaoEstoqueOFF->setVisible(true);
        return;
    }
    Q_PosicaoEstoque.close();
    Q_PosicaoEstoque.paramByName(QStringLiteral("material")).setAsFloat(material->asFloat());
    Q_PosicaoEstoque.paramByName(QStringLiteral("almoxarifado"))
        .setAsFloat(almoxarifado->asFloat());
    Q_PosicaoEstoque.open();
    // The figures were shown as the query opened, before its display format was set on a
    // first opening: shown again, they read as after every later opening.
    for (ui::DBText* t : {DBText10, DBText11, DBText12})
        t->setDataField(t->dataField());
    // The cover is removed last, once the query has opened and the texts have been refreshed.
    pnlPosicaoEstoqueOFF->setVisible(false);
}

QString TF_Item_Requisicao_Novo::usuarioAtual() {
    // The user is asked for once and kept by the form; an empty answer is not kept and is asked
    // for again at the next call.
    if (usuario_.isEmpty())
        usuario_ = GetUsuario();
    return usuario_;
}

void TF_Item_Requisicao_Novo::AtualizaEnderecoAlmoxarifado() {
    if (!itemEmEdicao())
        return;
    db::Query& item = *MainTable;
    db::Query q;
    q.sql().setLines(sqlEnderecoAlmoxarifado());
    q.paramByName(QStringLiteral("MATERIAL"))
        .setAsFloat(item.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat());
    q.paramByName(QStringLiteral("CODIGO_ALMOXARIFADO"))
        .setAsFloat(item.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat());
    q.open();
    // Writing an empty text when no row is found removes the address of the previous material or
    // warehouse.
    item.fieldByName(QStringLiteral("ENDERECO_ALMOXARIFADO"))
        .setAsString(q.isEmpty() ? QString()
                                 : q.fieldByName(QStringLiteral("DESCRICAO")).asString());
}

// ---- Statements of the steps above, as sent ------------------------------------------

QStringList TF_Item_Requisicao_Novo::sqlEnderecoAlmoxarifado() {
    // The join is an inner one, so stock without an assigned address gives no row, just like a
    // material with no stock record in the warehouse.
    return {
        QStringLiteral("SELECT EA.DESCRICAO"),
        QStringLiteral("FROM TAVRO_MAT.ESTOQUE E,"),
        QStringLiteral("TAVRO_MAT.ENDERECO_ALMOXARIFADO EA"),
        QStringLiteral("WHERE EA.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO"),
        QStringLiteral("AND E.CODIGO_MATERIAL = :MATERIAL"),
        QStringLiteral("AND E.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO"),
    };
}
