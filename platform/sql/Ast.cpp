#include "platform/sql/Ast.h"

#include <new>
#include <type_traits>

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

// A thread's recycled nodes, linked through their own first bytes. Kept trivially
// destructible on purpose: a thread-local object with a destructor makes the C library keep
// the module mapped after its host closes it (until the thread ends), so a host that opens the
// module again would get the old, finished instance. The nodes a thread holds when it ends are
// left to the process (at most kKeep of them).
struct FreeNode {
    FreeNode* next;
};
static_assert(sizeof(Expr) >= sizeof(FreeNode));

struct FreeNodes {
    FreeNode* head;
    std::size_t count;
};
static_assert(std::is_trivially_destructible_v<FreeNodes>);

thread_local FreeNodes pool{nullptr, 0};

} // namespace

void* Expr::operator new(std::size_t size) {
    if (kRecycle && size == sizeof(Expr) && pool.head != nullptr) {
        FreeNode* node = pool.head;
        pool.head = node->next;
        --pool.count;
        return node;
    }
    return ::operator new(size);
}

void Expr::operator delete(void* p, std::size_t size) noexcept {
    if (kRecycle && size == sizeof(Expr) && pool.count < kKeep) {
        pool.head = ::new (p) FreeNode{pool.head};
        ++pool.count;
        return;
    }
    ::operator delete(p);
}

} // namespace sql::ast
