#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "report/redact_folder.h"
#include "report/redaction.h"
#include "report/redaction_patterns.h"
#include "support/temp_dir.h"

namespace sorrel {
namespace {

struct ShapeCase {
  const char* text;
  std::vector<std::string> found;  // the matched texts, in order; empty: nothing personal
};

std::vector<std::string> matched(const std::string& text) {
  std::vector<IdentityMatch> matches = find_identity_shapes(text);
  std::sort(matches.begin(), matches.end(), [](const IdentityMatch& a, const IdentityMatch& b) { return a.begin < b.begin; });
  std::vector<std::string> texts;
  for (const IdentityMatch& match : matches) texts.push_back(text.substr(match.begin, match.end - match.begin));
  return texts;
}

// Lines as the tool meets them: w32tm, PowerShell's JSON, the product log, the reports.
TEST(RedactionShapes, FindPersonalDataAndLeaveVersionsTimesAndNamesAlone) {
  const std::vector<ShapeCase> cases = {
      // positives
      {"ReferenceId: 0x14654398 (source IP:  20.101.57.9)", {"20.101.57.9"}},
      {R"(    "NextHop":  "192.168.178.1",)", {"192.168.178.1"}},
      {R"(    "LinkLayerAddress":  "3C-A6-2F-11-8E-D4",)", {"3C-A6-2F-11-8E-D4"}},
      {"Physical address . . . : f4:26:79:5a:0c:93", {"f4:26:79:5a:0c:93"}},
      {"Link-local IPv6 Address . . . . . : fe80::1c2d:3e4f:5a6b:7c8d%14", {"fe80::1c2d:3e4f:5a6b:7c8d"}},
      {"IPv6 2001:0db8:85a3:0000:0000:8a2e:0370:7334 up", {"2001:0db8:85a3:0000:0000:8a2e:0370:7334"}},
      {"S-1-5-21-3623811015-3361044348-30300820-1013", {"S-1-5-21-3623811015-3361044348-30300820-1013"}},
      {"HKEY_USERS\\S-1-12-1-2045326133-1234567890-123456789-987654321\\Software", {"S-1-12-1-2045326133-1234567890-123456789-987654321"}},
      {"UPN: jane.doe@contoso.com.", {"jane.doe@contoso.com"}},
      {"[Info] Primary authentication succeeded for CONTOSO\\jsmith", {"CONTOSO", "jsmith"}},
      {"[Warning] Second factor timed out for CONTOSO\\jsmith; retrying", {"CONTOSO", "jsmith"}},
      {"TEMP=C:\\Users\\jsmith\\AppData\\Local\\Temp", {"jsmith"}},
      {"C:\\Users\\Jane Doe\\Desktop\\out", {"Jane Doe"}},
      {"log saved under C:\\Users\\jsmith as before", {"jsmith"}},
      {"[Info] Sending push to device 'iPhone 15' (DPQZ7W0X1Y2Z3A4B5C6D)", {"iPhone 15", "DPQZ7W0X1Y2Z3A4B5C6D"}},
      {"Paired device \"Galaxy Buds2\" connected", {"Galaxy Buds2"}},
      // negatives: versions, times, dates, GUIDs, C++ names, registry paths, well-known values
      {"[Debug] Credential provider initialised, version 4.3.1.207", {}},
      {"Sorrel Version: 4.3.1.207", {}},
      {"DisplayVersion : (REG_SZ)     4.3.1.207", {}},
      {"Installed v4.3.1.207 today", {}},
      {R"(    "Version":  "10.0.26100",)", {}},
      {"12/13/26 10:40:29 [4120](5532) [Info] SorrelCredentialProvider::SetUsageScenario CPUS_LOGON", {}},
      {"Last Successful Sync Time: 12/15/2026 8:41:07 AM", {}},
      {"03/07/2025 02:05:09 PM - Time is within valid range of Sorrel Service", {}},
      {"SorrelSupport_2024-03-05-14-07-09", {}},
      {"{60b78e88-ead8-445c-9cfd-0b87f74ea6cd} (PasswordProvider)", {}},
      {"Reading configuration from HKLM\\SOFTWARE\\Sorrel Security\\SorrelCredProv (Host=x)", {}},
      {R"(    "DestinationPrefix":  "0.0.0.0/0",)", {}},
      {"loopback 127.0.0.1 and ::1, mask 255.255.255.0", {}},
      {"Precision: -23 (119.209ns per tick) Root Delay: 0.0302734s", {}},
      {"S-1-5-18 and S-1-5-32-544", {}},
      {"C:\\Users\\Public\\Documents", {}},
      {"1.2.3.4.5 is no address, nor is 300.1.1.1", {}},
      {"at SorrelHttpClient::Send (attempt 2 of 2)", {}},
      {"user@localhost has no domain", {}},
  };
  for (const ShapeCase& shape : cases) EXPECT_EQ(matched(shape.text), shape.found) << shape.text;
}

TEST(Redactor, OneValueOneTokenAcrossTextsAndSpellings) {
  Redactor redactor;
  redactor.add_identity(IdentityKind::host, "LAPTOP-JS4821");
  redactor.add_identity(IdentityKind::user, "jsmith");
  redactor.add_identity(IdentityKind::domain, "CONTOSO");
  EXPECT_EQ(redactor.redact("Hostname: LAPTOP-JS4821"), "Hostname: host-1");
  EXPECT_EQ(redactor.redact("laptop-js4821.contoso.local"), "host-1.domain-1.local");
  EXPECT_EQ(redactor.redact("Approved for CONTOSO\\jsmith (push)"), "Approved for domain-1\\user-1 (push)");
  EXPECT_EQ(redactor.redact("gateway 192.168.178.1, MAC 3C-A6-2F-11-8E-D4, next 10.0.0.7"),
            "gateway ip-1, MAC mac-1, next ip-2");
  EXPECT_EQ(redactor.redact("arp 192.168.178.1 at 3c:a6:2f:11:8e:d4"), "arp ip-1 at mac-1");
  // Whole words only: a longer word that contains a name is somebody else's.
  EXPECT_EQ(redactor.redact("jsmithers and xjsmith"), "jsmithers and xjsmith");
  const std::string map = redactor.map_text();
  EXPECT_NE(map.find("host-1\tLAPTOP-JS4821\r\n"), std::string::npos) << map;
  EXPECT_NE(map.find("ip-2\t10.0.0.7\r\n"), std::string::npos) << map;
  EXPECT_EQ(redactor.token_of(IdentityKind::mac, "3c:a6:2f:11:8e:d4"), "mac-1");
}

TEST(Redactor, KeepsTheApiHostAndSkipsBuiltInNames) {
  Redactor redactor({"api-4f7c21d9.sorrelsecurity.example"});
  redactor.add_identity(IdentityKind::domain, "sorrelsecurity");  // would otherwise change the host
  redactor.add_identity(IdentityKind::user, "SYSTEM");
  redactor.add_identity(IdentityKind::user, "x");
  EXPECT_EQ(redactor.redact("GET https://api-4f7c21d9.sorrelsecurity.example/auth/v2/ping at HKLM\\SYSTEM"),
            "GET https://api-4f7c21d9.sorrelsecurity.example/auth/v2/ping at HKLM\\SYSTEM");
  EXPECT_EQ(redactor.redact("mail@sorrelsecurity.example"), "email-1");
}

TEST(Redactor, NamesLearnedLateAreReplacedEverywhereAfterALearningPass) {
  Redactor redactor;
  const std::string early = "Username: adoe";
  const std::string late = "Primary authentication succeeded for FABRIKAM\\adoe";
  redactor.learn(early);
  redactor.learn(late);
  EXPECT_EQ(redactor.redact(early), "Username: user-1");
  EXPECT_EQ(redactor.redact(late), "Primary authentication succeeded for domain-1\\user-1");
  EXPECT_EQ(redactor.redact("FABRIKAM is the company"), "domain-1 is the company");
}

TEST(RedactFolder, RewritesEveryFileKeepingLineEndsAndNamesTheMapBesideTheArchive) {
  testing::TempDir dir;
  const auto folder = dir.path() / "run";
  std::filesystem::create_directories(folder / "sub");
  std::ofstream(folder / "a.log", std::ios::binary) << "first mention: bob\r\nSecond factor approved for ACME\\bob\r\n";
  std::ofstream(folder / "sub" / "b.txt", std::ios::binary) << "ip 10.1.2.3 no line end";
  Redactor redactor;
  redact_folder(folder.string(), redactor);
  const auto bytes = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(bytes(folder / "a.log"), "first mention: user-1\r\nSecond factor approved for domain-1\\user-1\r\n");
  EXPECT_EQ(bytes(folder / "sub" / "b.txt"), "ip ip-1 no line end");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);  // no temporary left
  EXPECT_EQ(redaction_map_path("/out/SorrelSupport2026-12-15-10-00-00.zip"),
            "/out/SorrelSupport2026-12-15-10-00-00-redaction-map.txt");
  const std::string map_path = (dir.path() / "map.txt").string();
  write_redaction_map(map_path, redactor);
  EXPECT_NE(bytes(map_path).find("user-1\tbob\r\n"), std::string::npos);
  EXPECT_THROW(write_redaction_map((dir.path() / "no" / "such" / "map.txt").string(), redactor), std::runtime_error);
}

}  // namespace
}  // namespace sorrel
