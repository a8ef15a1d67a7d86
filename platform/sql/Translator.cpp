#include "platform/sql/Translator.h"

#include "platform/sql/Lexer.h"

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

[[noreturn]] void reject(std::string_view text, const Token& t, const std::string& what) {
    std::string token = tokenSource(text, t);
    throw SqlError("SQL error at position " + std::to_string(t.offset + 1) + " near \"" + token +
                       "\": " + what,
                   t.offset + 1, token);
}

// Copies the statement, turning every bind into a numbered placeholder; one name keeps one
// number, so a repeated parameter binds one value.
EngineStatement placeholders(std::string_view text, const std::vector<Token>& tokens) {
    EngineStatement out;
    std::size_t copied = 0;
    std::size_t last = tokens.size() - 1; // the End token
    if (last > 0 && tokens[last - 1].kind == TokenKind::Operator && tokens[last - 1].text == ";") {
        --last;
    }
    for (std::size_t k = 0; k < last; ++k) {
        const Token& t = tokens[k];
        if (t.kind == TokenKind::Operator && t.text == ";") {
            reject(text, t, "SQL command not properly ended");
        }
        if (t.kind != TokenKind::Bind) {
            continue;
        }
        auto found = std::find(out.parameters.begin(), out.parameters.end(), t.text);
        std::size_t number = static_cast<std::size_t>(found - out.parameters.begin()) + 1;
        if (found == out.parameters.end()) {
            out.parameters.push_back(t.text);
        }
        out.text.append(text.substr(copied, t.offset - copied));
        out.text += '?' + std::to_string(number);
        copied = t.offset + t.length;
    }
    std::size_t end = last < tokens.size() - 1 ? tokens[last].offset : text.size();
    out.text.append(text.substr(copied, end - copied));
    if (!tokens.empty() && tokens.front().kind == TokenKind::Identifier) {
        out.returnsRows = tokens.front().text == "SELECT" || tokens.front().text == "WITH";
    }
    return out;
}

} // namespace

struct Translator::Impl {
    Dialect target;
    std::shared_ptr<const Catalogue> catalogue;
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const Translation>> cache;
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
    std::string key(statement);
    {
        std::lock_guard lock(impl_->mutex);
        auto hit = impl_->cache.find(key);
        if (hit != impl_->cache.end()) {
            return hit->second;
        }
    }
    std::vector<Token> tokens = tokenize(statement);
    if (tokens.size() == 1) {
        reject(statement, tokens.front(), "empty statement");
    }
    auto translation = std::make_shared<Translation>();
    translation->statements.push_back(placeholders(statement, tokens));
    std::lock_guard lock(impl_->mutex);
    impl_->cache.emplace(std::move(key), translation);
    return translation;
}

} // namespace sql
