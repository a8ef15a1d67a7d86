#include "platform/sql/Translator.h"

#include "platform/sql/Emitter.h"
#include "platform/sql/Lexer.h"
#include "platform/sql/Parser.h"
#include "platform/sql/Rewriter.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace sql {

std::vector<std::string> parameterNames(std::string_view statement) {
    std::vector<std::string> names;
    for (const Token& t : tokenize(statement, /*lenient=*/true)) {
        if (t.kind == TokenKind::Bind &&
            std::find(names.begin(), names.end(), t.text) == names.end()) {
            names.push_back(t.text);
        }
    }
    return names;
}

namespace {

// The column compared by LIKE with the bind `bind` in an AND term of `e`.
const ast::Expr* likeColumn(const ast::Expr* e, const std::string& bind) {
    if (!e)
        return nullptr;
    if (e->kind == ast::ExprKind::Binary && e->text == "AND") {
        for (const ast::ExprPtr& a : e->args)
            if (const ast::Expr* c = likeColumn(a.get(), bind))
                return c;
        return nullptr;
    }
    if (e->kind == ast::ExprKind::Like && !e->negated && e->args.size() >= 2 &&
        e->args[0]->kind == ast::ExprKind::Column && e->args[1]->kind == ast::ExprKind::Bind &&
        e->args[1]->text == bind)
        return e->args[0].get();
    return nullptr;
}

// Whether the column references `a` and `b` name one column: the same name, and the same
// qualifier or none on one side.
bool sameColumn(const ast::Expr& a, const ast::Expr& b, bool exact) {
    if (a.names.empty() || b.names.empty() || !(a.names.back() == b.names.back()))
        return false;
    if (a.names.size() == b.names.size())
        return std::equal(a.names.begin(), a.names.end(), b.names.begin());
    return !exact && (a.names.size() == 1 || b.names.size() == 1);
}

} // namespace

std::optional<std::string> likeResultColumn(std::string_view statement, std::string_view bindName) {
    std::string bind(bindName);
    std::transform(bind.begin(), bind.end(), bind.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    ast::StatementPtr st;
    try {
        st = parseStatement(statement);
    } catch (const SqlError&) {
        return std::nullopt;
    }
    if (st->kind != ast::Statement::Kind::Select || !st->select || !st->select->compound.empty())
        return std::nullopt;
    const ast::Select& q = *st->select;
    const ast::Expr* column = likeColumn(q.where.get(), bind);
    if (!column)
        return std::nullopt;
    // An exact match first: `M.NOME` before a bare `NOME` of another table.
    for (const bool exact : {true, false}) {
        for (const ast::SelectItem& item : q.items) {
            if (item.expr->kind == ast::ExprKind::Column && sameColumn(*item.expr, *column, exact))
                return item.alias ? item.alias->text : item.expr->names.back().text;
        }
    }
    // Behind a `*` the column keeps its own name.
    for (const ast::SelectItem& item : q.items) {
        if (item.expr->kind != ast::ExprKind::Star)
            continue;
        const bool qualifierFits =
            item.expr->names.empty() || column->names.size() == 1 ||
            (column->names.size() == 2 && column->names.front() == item.expr->names.back());
        if (qualifierFits)
            return column->names.back().text;
    }
    return std::nullopt;
}

namespace {

constexpr std::size_t kCacheLimit = 4096;

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

} // namespace

struct Translator::Impl {
    Dialect target;
    std::shared_ptr<const Catalogue> catalogue;
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const Translation>, TextHash, std::equal_to<>>
        cache;
};

Translator::Translator(Dialect target, std::shared_ptr<const Catalogue> catalogue)
    : impl_(std::make_unique<Impl>()) {
    impl_->target = target;
    impl_->catalogue = catalogue ? std::move(catalogue) : std::make_shared<const Catalogue>();
}

Translator::~Translator() = default;

Dialect Translator::target() const {
    return impl_->target;
}

std::shared_ptr<const Translation> Translator::translate(std::string_view statement) {
    {
        std::lock_guard lock(impl_->mutex);
        auto hit = impl_->cache.find(statement);
        if (hit != impl_->cache.end()) {
            return hit->second;
        }
    }
    ast::StatementPtr tree = parseStatement(statement);
    auto translation = std::make_shared<Translation>();
    if (impl_->target == Dialect::SQLite || impl_->target == Dialect::PostgreSQL) {
        Rewriter rewriter(statement, *impl_->catalogue);
        RewriteResult result = rewriter.rewrite(*tree);
        translation->statements =
            impl_->target == Dialect::SQLite
                ? emitSqlite(*tree, std::move(result), *impl_->catalogue, statement)
                : emitPostgres(*tree, std::move(result), *impl_->catalogue, statement);
    } else {
        raiseAt(statement, 0, "no translation for this database engine");
    }
    // A statement carrying a secret is not kept: the cache would hold the password.
    if (tree->kind == ast::Statement::Kind::SetRole) {
        return translation;
    }
    std::lock_guard lock(impl_->mutex);
    // Statements built at run time (filters, searches) are all different: a bounded cache keeps
    // a long session from growing without end; the module's fixed statements come back soon.
    if (impl_->cache.size() >= kCacheLimit) {
        impl_->cache.clear();
    }
    impl_->cache.emplace(std::string(statement), translation);
    return translation;
}

} // namespace sql
