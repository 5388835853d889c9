/*
 * Looks up functions in loadable modules by module and symbol name, calls one to prove that it is
 * usable, and checks that a failed lookup returns null with a reason.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/module_loader.h"

namespace {

TEST(ModuleLoader, OpensAModuleBesideTheExecutableAndFindsItsEntry) {
    std::string reason;
    void* entry = platform::ModuleEntry("test_probe", "tarvik_probe_answer", reason);
    ASSERT_NE(entry, nullptr) << reason;
    // The lookup returns an untyped pointer, so this cast must match the function's real
    // signature; nothing checks it.
    auto answer = reinterpret_cast<int (*)()>(entry);
    EXPECT_EQ(answer(), 42);
    // Opened once: a second look finds the same entry.
    EXPECT_EQ(platform::ModuleEntry("test_probe", "tarvik_probe_answer", reason), entry);
}

TEST(ModuleLoader, AMissingModuleOrEntryGivesAReason) {
    struct Case {
        const char* name;
        const char* module;
        const char* symbol;
        // For a missing module this is the file name built from the short one: "no_such" becomes
        // "libtarvik_no_such.so".
        const char* named;  // what the reason must mention
    };
    const Case cases[] = {
        {"missing module", "no_such", "anything", "libtarvik_no_such.so"},
        {"missing entry", "test_probe", "no_such_entry", "no_such_entry"},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_EQ(platform::ModuleEntry(c.module, c.symbol, reason), nullptr) << c.name;
        EXPECT_NE(reason.find(c.named), std::string::npos) << c.name << ": " << reason;
    }
}

}  // namespace
