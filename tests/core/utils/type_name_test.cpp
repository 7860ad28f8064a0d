/*
 * Checks that readableTypeName turns a std::type_info into the qualified name a programmer would
 * write, so that no mangled symbol shows up for library, project or nested classes.
 */
#include "cloud/back_end_exception.h"
#include "core/utils/state_error.h"
#include "core/utils/type_name.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <ios>
#include <stdexcept>
#include <vector>

using namespace core;

TEST(ReadableTypeNameTest, NamesClassesAsTheSourceSpellsThem)
{
    EXPECT_EQ(readableTypeName(typeid(std::logic_error)), QStringLiteral("std::logic_error"));
    EXPECT_EQ(readableTypeName(typeid(StateError)), QStringLiteral("core::StateError"));
    EXPECT_EQ(readableTypeName(typeid(cloud::BackEndException)), QStringLiteral("cloud::BackEndException"));
    // With libstdc++ the demangled name can end in an ABI tag, which must not appear here.
    EXPECT_EQ(readableTypeName(typeid(std::ios_base::failure)), QStringLiteral("std::ios_base::failure"));
    // A template is left as the compiler wrote it rather than guessed at.
    EXPECT_FALSE(readableTypeName(typeid(std::vector<int>)).isEmpty());
}
