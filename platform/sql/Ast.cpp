#include "platform/sql/Ast.h"

#include <new>

namespace sql::ast {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycle = false; // let the sanitizer see every node's lifetime
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif
#else
constexpr bool kRecycle = true;
#endif

constexpr std::size_t kKeep = 4096;

struct FreeNodes {
    FreeNodes() { nodes.reserve(kKeep); }
    ~FreeNodes() {
        for (void* p : nodes) {
            ::operator delete(p);
        }
    }
    FreeNodes(const FreeNodes&) = delete;
    FreeNodes& operator=(const FreeNodes&) = delete;
    std::vector<void*> nodes;
};

FreeNodes& freeNodes() {
    thread_local FreeNodes pool;
    return pool;
}

} // namespace

void* Expr::operator new(std::size_t size) {
    if (kRecycle && size == sizeof(Expr)) {
        FreeNodes& pool = freeNodes();
        if (!pool.nodes.empty()) {
            void* p = pool.nodes.back();
            pool.nodes.pop_back();
            return p;
        }
    }
    return ::operator new(size);
}

void Expr::operator delete(void* p, std::size_t size) noexcept {
    if (kRecycle && size == sizeof(Expr)) {
        FreeNodes& pool = freeNodes();
        if (pool.nodes.size() < kKeep) { // capacity reserved: push_back cannot allocate
            pool.nodes.push_back(p);
            return;
        }
    }
    ::operator delete(p);
}

} // namespace sql::ast
