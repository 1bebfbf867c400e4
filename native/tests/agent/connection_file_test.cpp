// The pairing file: creation, the accepted and refused forms, permissions and links.
#include "agent/connection_file.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace qv::agent {
namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// call reads it. An existing file is truncated, and a symbolic link is followed.
void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// Keeps the permission, set-id and sticky bits and drops the file type, so a regular file with
// mode 0600 gives 0600 and not 0100600.
unsigned mode_of(const fs::path& path) {
    // Zeroed so that a failed stat yields mode 0, which matches none of the modes expected below.
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// 43 characters, the accepted token length, including both URL-safe symbols, "-" and "_".
const std::string kCode = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN-_0";

TEST(ConnectionFile, CreatedOnceOwnerOnlyAndReadBack) {
    test::TempFolder temp;
    // Neither folder level exists yet, so the first load has to create both as well as the file.
    const fs::path folder = temp.path() / "extensions" / "quellmar.agent-mcp";
    auto first = load_or_create_mcp_connection(folder);
    ASSERT_TRUE(first) << first.error().message();
    EXPECT_TRUE(is_valid_mcp_token(first.value().token()));
    EXPECT_EQ(fs::file_size(folder / "connection.json"), 102u);
    EXPECT_EQ(mode_of(folder / "connection.json"), 0600u);
    EXPECT_EQ(mode_of(folder), 0700u);
    // The file now exists, so this load must return the stored token; a newly generated one would
    // differ, as the last check shows.
    auto second = load_or_create_mcp_connection(folder);
    ASSERT_TRUE(second);
    EXPECT_EQ(second.value().token(), first.value().token());
    EXPECT_NE(generate_mcp_token().value(), generate_mcp_token().value());
}

TEST(ConnectionFile, AcceptedAndRefusedForms) {
    test::TempFolder temp;
    const fs::path folder = temp.path();
    struct Case { std::string text; bool accepted; };
    // Most refused rows break one rule each. For example, substr(1) + "=" is still 43 characters,
    // so only the character is wrong, while substr(1) alone gives 42 and + "A" gives 44. The last
    // two rows pad the 102-byte text with spaces to 4096 bytes, the largest size accepted, and to
    // 4097.
    const std::vector<Case> cases = {
        {connection_file_text(kCode), true},
        {"\r\n{ \"token\" : \"" + kCode + "\",\r\n\"schema\":\"quellmar.mcp-connection/v1\" }  \n", true},
        {R"({"schema":"quellmar.mcp-connection/v1","token":")" + kCode + R"(","x":1})", false},
        {R"({"schema":"quellmar.mcp-connection/v1","token":")" + kCode + R"(","token":")" + kCode + R"("})", false},
        {R"({"token":")" + kCode + R"("})", false},
        {R"({"schema":"quellmar.mcp-connection/v1","token":5})", false},
        {connection_file_text(kCode) + "x", false},
        {R"({"schema":"quellmar.mcp-connection/v2","token":")" + kCode + R"("})", false},
        {R"({"schema":"Quellmar.mcp-connection/v1","token":")" + kCode + R"("})", false},
        {connection_file_text(kCode.substr(1)), false},
        {connection_file_text(kCode + "A"), false},
        {connection_file_text(kCode.substr(1) + "="), false},
        {connection_file_text(kCode.substr(1) + "+"), false},
        {connection_file_text(kCode) + std::string(4096 - 102, ' '), true},
        {connection_file_text(kCode) + std::string(4097 - 102, ' '), false},
    };
    for (const Case& c : cases) {
        write_text(folder / "connection.json", c.text);
        auto loaded = load_or_create_mcp_connection(folder);
        EXPECT_EQ(loaded.ok(), c.accepted) << c.text.substr(0, 120);
        if (!loaded) {
            EXPECT_EQ(loaded.error().message(), "MCP connection state is invalid");
        }
        // Checked for accepted rows too: loading the reordered, spaced form must not rewrite it in
        // the standard layout.
        EXPECT_EQ(read_text(folder / "connection.json"), c.text);  // never repaired
    }
}

TEST(ConnectionFile, FolderNamedLikeTheFileIsInvalidAndLinksAreNotWrittenThrough) {
    test::TempFolder temp;
    const fs::path folder = temp.path();
    fs::create_directory(folder / "connection.json");
    EXPECT_EQ(load_or_create_mcp_connection(folder).error().kind, McpConnectionErrorKind::Invalid);
    // Frees the name for the symbolic link created below.
    fs::remove(folder / "connection.json");

    write_text(folder / "elsewhere", "keep");
    fs::create_symlink(folder / "elsewhere", folder / "connection.json");
    auto written = write_mcp_connection(AgentMcpPairing(folder, kCode));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, McpConnectionErrorKind::WriteFailed);
    // An error alone would not show that the link's target was left untouched.
    EXPECT_EQ(read_text(folder / "elsewhere"), "keep");
}

TEST(ConnectionFile, ExistingLooseFileIsNarrowedToItsOwner) {
    test::TempFolder temp;
    const fs::path file = temp.path() / "connection.json";
    // The mode of a new file depends on the umask, so it is set explicitly before each of the two
    // calls under test.
    write_text(file, connection_file_text(kCode));
    ::chmod(file.c_str(), 0644);
    ASSERT_TRUE(load_or_create_mcp_connection(temp.path()));
    EXPECT_EQ(mode_of(file), 0600u);
    ::chmod(file.c_str(), 0644);
    ASSERT_TRUE(write_mcp_connection(AgentMcpPairing(temp.path(), kCode)));
    EXPECT_EQ(mode_of(file), 0600u);
}

}  // namespace
}  // namespace qv::agent
