/*
 * Runs one input through the parameter listing and the SQLite translation and aborts the process
 * when a result breaks one of the rules checked here. The listing has to accept any text, while
 * the translation may answer with SqlError as long as its position lies within the text. A
 * translation that succeeds has the text of each engine statement scanned, then is asked for again
 * to compare the two answers. The catalogue is shared between inputs, the translator is not.
 */
#include "platform/sql/fuzz/FuzzOne.h"

#include "platform/sql/Translator.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

namespace sql::fuzz {

namespace {

// The view need not end in a zero byte, so its length goes to printf as the precision, which has
// to be an int.
[[noreturn]] void broken(const char* what, std::string_view text) {
    std::fprintf(stderr, "fuzz invariant broken: %s\ninput: %.*s\n", what,
                 static_cast<int>(text.size()), text.data());
    std::abort();
}

// Built on the first call and kept for the rest of the process; it is const, so the translators of
// later inputs can share it.
std::shared_ptr<const Catalogue> catalogue() {
    static const std::shared_ptr<const Catalogue> instance = [] {
        auto c = std::make_shared<Catalogue>();
        for (const char* t :
             {"TAVRO_MAT.MATERIAL", "TAVRO_MAT.REQUISICAO", "TAVRO_MAT.ITEM_REQUISICAO",
              "TAVRO_MAT.ALMOXARIFADO", "TAVRO_MAT.ESTOQUE", "TAVRO_MAT.ENDERECO_ALMOXARIFADO",
              "TAVRO_MAT.UNIDADE_MEDIDA", "TAVRO_MAT.V_REQUISICAO", "TAVRO_MAT.TIPO_MOVIMENTACAO",
              "TAVRO_GER.EMPENHO", "TAVRO_GER.OBJETO_CUSTO", "TAVRO_FIS.BEM", "TAVRO_FIS.EMPRESA",
              "TAVRO_FRO.ORDEM_SERVICO", "TAVRO_MAN.ORDEM_SERVICO", "TAVRO_FRO.EQUIPAMENTO",
              "TAVRO_PCP.TABELA_PCP", "TAVRO.TAVRO_SESSION", "TAVRO_RH.FUNCIONARIO"}) {
            // The engine name is the whole Oracle name as one quoted identifier, dot included:
            // TAVRO_FIS.BEM becomes "TAVRO_FIS.BEM".
            c->tables[t] = std::string("\"") + t + "\"";
        }
        c->columns["TAVRO_MAT.MATERIAL"] = {{"CODIGO_MATERIAL", "NUMBER"},
                                            {"NOME", "VARCHAR2"},
                                            {"CODIGO_UNIDADE_MEDIDA", "VARCHAR2"}};
        c->columns["TAVRO_MAT.REQUISICAO"] = {
            {"ANO_REQUISICAO", "NUMBER"}, {"NUMERO_REQUISICAO", "NUMBER"}, {"DATA", "DATE"}};
        c->routines["SYSDATE"][0] = "f_sysdate";
        c->routines["USER"][0] = "f_user";
        c->routines["TAVRO.SET_ROLE"][2] = "f_set_role";
        c->routines["TAVRO.PKG_TAVRO.GET_EMPRESA"][0] = "f_get_empresa";
        c->routines["TAVRO.PKG_TAVRO.SET_EMPRESA"][1] = "f_set_empresa";
        // Overloads are told apart by argument count: two arguments lead to f_custo2, three to
        // f_custo3.
        c->routines["TAVRO_MAT.CUSTO_MEDIO"] = {{2, "f_custo2"}, {3, "f_custo3"}};
        c->routines["TAVRO_FRO.DESCRICAO_EQUIPAMENTO"][1] = "f_descricao";
        c->sequences["TAVRO_MAT.SQ_NUMERO_REQUISICAO"] = "TAVRO_MAT.SQ_NUMERO_REQUISICAO";
        c->nextvalFunction = "f_nextval";
        // TAVRO_FRO, TAVRO_MAN and TAVRO_PCP are not listed, so the two ORDEM_SERVICO tables are
        // not reached by an unqualified name through this path.
        c->searchPath = {"TAVRO", "TAVRO_MAT", "TAVRO_FIS", "TAVRO_GER", "TAVRO_RH"};
        return c;
    }();
    return instance;
}

// One engine statement is one statement: no ';' outside literals and quoted names, and every
// placeholder names a parameter.
void checkStatement(const EngineStatement& st, std::string_view input) {
    const std::string& t = st.text;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c == '\'' || c == '"') {
            std::size_t close = i + 1;
            while (true) {
                close = t.find(c, close);
                if (close == std::string::npos) {
                    broken("unterminated quote in the output", input);
                }
                // A doubled quote is an escaped one and does not close the literal. In 'a''b' the
                // search stops at index 2, sees the quote at 3, resumes at 4 and ends at 5.
                if (close + 1 < t.size() && t[close + 1] == c) {
                    close += 2;
                    continue;
                }
                break;
            }
            i = close;
        } else if (c == ';') {
            broken("a second statement in the output", input);
        } else if (c == '-' && i + 1 < t.size() && t[i + 1] == '-') {
            broken("a comment in the output", input);
        } else if (c == '?') {
            // Reads the number after the mark. With two parameters ?2 passes and ?3 fails; a bare
            // ? leaves n at 0 and fails too.
            std::size_t n = 0, k = i + 1;
            while (k < t.size() && t[k] >= '0' && t[k] <= '9') {
                n = n * 10 + static_cast<std::size_t>(t[k] - '0');
                ++k;
            }
            if (n == 0 || n > st.parameters.size()) {
                broken("a placeholder without a parameter", input);
            }
        }
    }
}

} // namespace

void fuzzOne(std::string_view text) {
    try {
        (void)parameterNames(text);
    } catch (...) {
        broken("parameterNames threw", text);
    }
    // A new translator starts with an empty cache, so the outcome for one input does not depend on
    // those before it.
    Translator translator(Dialect::SQLite, catalogue());
    try {
        auto first = translator.translate(text);
        if (first->statements.empty()) {
            broken("a translation without statements", text);
        }
        for (const EngineStatement& st : first->statements) {
            checkStatement(st, text);
        }
        // This call is answered from the cache, except for SET ROLE, which is not kept and gets
        // translated a second time.
        auto again = translator.translate(text);
        if (again->statements.size() != first->statements.size()) {
            broken("the cache returned another translation", text);
        }
    } catch (const SqlError& e) {
        // Positions are 1-based and may point just past the end: a text of 5 characters allows 1
        // to 6, an empty one only 1.
        if (e.position() == 0 || e.position() > text.size() + 1) {
            broken("an error position outside the statement", text);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "unexpected exception: %s\n", e.what());
        broken("an exception other than SqlError", text);
    }
}

} // namespace sql::fuzz
