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
