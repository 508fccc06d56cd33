// Linked into every program of a build with AddressSanitizer (the tests, and the programs they start).
//
// GLib keeps the names of its quarks in one array of 2,048 entries more at a time. When it grows, it copies
// the array into a larger block and drops the old one on purpose: other threads may still be reading it
// without a lock. The first array is made by GLib's own start-up, and it is the one the leak check finds at
// exit in every program that makes more than 2,048 quarks (any that starts GStreamer). With allocation
// stacks unwound through frame pointers (the fast way, which the suite needs), a block allocated inside
// GLib shows no frame beyond g_malloc, so no suppression can name it without hiding every other block
// allocated through GLib, our own code's leaked GStreamer objects among them.
//
// Instead, before main, this finds that first array and holds a pointer to it, so that it stays reachable
// for the leak check. GLib holds it in a variable of its own data: the one word there that points to a
// block the sanitizer allocated with the array's size, whose entry 0 is empty and whose entry 1 is the
// name of quark 1. Where GLib is not loaded, or the array is not found, nothing is held and any report
// stays as it is.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

// The sanitizer runtime's allocator interface (GCC installs no header for it).
extern "C" int __sanitizer_get_ownership(const volatile void* p);
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);

namespace {

constexpr size_t kQuarkBlockEntries = 2048; // GLib's G_QUARK_BLOCK_SIZE

// The array found; a global of the program is a root of the leak check.
void* volatile heldQuarkArray = nullptr;

struct Search {
    const char* quarkOne = nullptr;
    void* found = nullptr;
};

bool IsFirstQuarkArray(uintptr_t word, const char* quarkOne)
{
    const void* block = reinterpret_cast<const void*>(word);
    if (word == 0 || word % alignof(void*) != 0 || __sanitizer_get_ownership(block) == 0)
        return false;
    if (__sanitizer_get_allocated_size(block) != kQuarkBlockEntries * sizeof(char*))
        return false;
    const auto* entries = static_cast<const char* const*>(block);
    return entries[0] == nullptr && entries[1] == quarkOne;
}

int SearchGlibData(dl_phdr_info* info, size_t, void* data)
{
    auto* search = static_cast<Search*>(data);
    if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, "/libglib-2.0.so") == nullptr)
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) == 0)
            continue;
        const uintptr_t begin = (info->dlpi_addr + segment.p_vaddr + alignof(void*) - 1) & ~(alignof(void*) - 1);
        const uintptr_t end = info->dlpi_addr + segment.p_vaddr + segment.p_memsz;
        for (uintptr_t at = begin; at + sizeof(uintptr_t) <= end; at += sizeof(uintptr_t)) {
            uintptr_t word;
            std::memcpy(&word, reinterpret_cast<const void*>(at), sizeof word);
            if (IsFirstQuarkArray(word, search->quarkOne)) {
                search->found = reinterpret_cast<void*>(word);
                return 1;
            }
        }
    }
    return 1;
}

__attribute__((constructor)) void HoldGlibsFirstQuarkArray()
{
    using QuarkToString = const char* (*)(uint32_t);
    const auto quarkToString = reinterpret_cast<QuarkToString>(::dlsym(RTLD_DEFAULT, "g_quark_to_string"));
    if (quarkToString == nullptr)
        return; // GLib is not in this program
    Search search;
    search.quarkOne = quarkToString(1);
    if (search.quarkOne == nullptr)
        return;
    ::dl_iterate_phdr(SearchGlibData, &search);
    heldQuarkArray = search.found;
}

} // namespace
