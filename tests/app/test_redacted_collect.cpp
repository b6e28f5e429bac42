#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/collect_fixture.h"
#include "common/text.h"

namespace sorrel::testing {
namespace {

namespace fs = std::filesystem;

// The demo computer's identities and the planted ones that replace them everywhere.
const std::vector<std::pair<std::string, std::string>> kPlanted = {
    {"LAPTOP-JS4821", "WKS-PLANT77"},
    {"jsmith", "pmueller"},
    {"CONTOSO", "NORTHWIND"},
    {"contoso", "northwind"},
    {"192.168.178.1", "10.77.66.55"},
    {"20.101.57.9", "203.0.113.77"},
    {"3C-A6-2F-11-8E-D4", "00-1A-2B-3C-4D-5E"},
    {"F4-26-79-5A-0C-93", "02-AB-CD-EF-01-23"},
    {"S-1-5-21-3623811015-3361044348-30300820-1013", "S-1-5-21-1111111111-2222222222-3333333333-4444"},
    {"iPhone 15", "Pauls Pixel 8"},
    {"DPQZ7W0X1Y2Z3A4B5C6D", "DPPLANT0000000000077"},
};

// Searched for afterwards: every planted identity and the ones only a product-log line and the
// registry carry.
const std::vector<std::string> kIdentities = {"WKS-PLANT77",
                                              "pmueller",
                                              "northwind",
                                              "10.77.66.55",
                                              "203.0.113.77",
                                              "00-1A-2B-3C-4D-5E",
                                              "02-AB-CD-EF-01-23",
                                              "S-1-5-21-1111111111-2222222222-3333333333-4444",
                                              "Pauls Pixel 8",
                                              "DPPLANT0000000000077",
                                              "p.mueller@northwind-traders.example",
                                              "fe80::1c2d:3e4f:5a6b:7c8d",
                                              "10.200.30.40",
                                              "Marias Galaxy"};

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string utf16le(const std::string& ascii) {
  std::string bytes;
  for (const char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// Registry, command answers and product logs of the demo computer with the planted identities.
void plant_identities(const fs::path& machine) {
  for (const fs::path& file : {machine / "machine.json", machine / "registry.reg"}) {
    std::string text = read_file_bytes(file);
    for (const auto& [from, to] : kPlanted) text = replace_all(text, from, to);
    write_file_bytes(file, text);
  }
  std::string registry = read_file_bytes(machine / "registry.reg");
  registry = replace_all(registry, "\"Host\"=\"api-4f7c21d9.sorrelsecurity.example\"",
                         "\"Host\"=\"api-4f7c21d9.sorrelsecurity.example\"\n"
                         "\"LastContact\"=\"p.mueller@northwind-traders.example\"\n"
                         "\"LastAddress\"=\"fe80::1c2d:3e4f:5a6b:7c8d\"");
  write_file_bytes(machine / "registry.reg", registry);
  for (const auto& entry : fs::directory_iterator(machine / PRODUCT_LOGS)) {
    std::string text = read_file_bytes(entry.path());
    for (const auto& [from, to] : kPlanted) text = replace_all(text, from, to);
    write_file_bytes(entry.path(), text);
  }
  std::string log = read_file_bytes(machine / PRODUCT_LOGS / "sorrel.log");
  const std::string stamp = log.substr(log.rfind('\n', log.size() - 2) + 1, 17);  // the last line's time
  log += stamp + " [4128](5532) [Info] Sending push to device 'Marias Galaxy' (DPMARIA000000000001)\r\n" + stamp +
         " [4128](5532) [Debug] Client address 10.200.30.40, user p.mueller@northwind-traders.example\r\n";
  write_file_bytes(machine / PRODUCT_LOGS / "sorrel.log", log);
}

TEST(RedactedCollect, NoPlantedIdentityInAnyEntryOrResultLine) {
  TempDir dir;
  const fs::path machine = copy_demo_machine(dir);
  plant_identities(machine);
  const fs::path output = dir.path() / "out";
  const fs::path outcome_file = dir.path() / "outcome.json";
  const CollectOutcome run = run_collect({"--machine", machine.string(), "--output", output.string(), "--time", "3000",
                                          "--unit", "days", "--redact", "--json", outcome_file.string()});
  ASSERT_EQ(run.exit_code, 0) << run.out;

  const auto archives = entries_of(output, ".zip");
  ASSERT_EQ(archives.size(), 1U);
  const auto maps = entries_of(output, ".txt");
  ASSERT_EQ(maps.size(), 1U);
  const std::string archive_name = archives[0].filename().string();
  EXPECT_EQ(maps[0].filename().string(), archive_name.substr(0, archive_name.size() - 4) + "-redaction-map.txt");

  const fs::path unpacked = dir.path() / "unpacked";
  ASSERT_TRUE(unpack(archives[0], unpacked));
  const auto files = files_under(unpacked);
  std::vector<std::string> names;
  for (const auto& [path, bytes] : files) names.push_back(path.filename().string());
  std::sort(names.begin(), names.end());
  const std::vector<std::string> expected{"NetworkSettings.txt", "Sorrel.Log",      "SorrelPolicyAnalysis.txt",
                                          "SorrelSupport.log",   "TLSSettings.txt", "credprov.txt"};
  EXPECT_EQ(names, expected);  // no event logs, no map

  // The lines a run prints: everything before the archive's bare path on the last line.
  const std::string result_lines = run.out.substr(0, run.out.rfind('\n', run.out.size() - 2));
  for (const std::string& identity : kIdentities) {
    for (const auto& [path, bytes] : files) {
      EXPECT_EQ(lower(bytes).find(lower(identity)), std::string::npos) << identity << " in " << path.filename();
      EXPECT_EQ(bytes.find(utf16le(identity)), std::string::npos) << identity << " (UTF-16LE) in " << path.filename();
    }
    EXPECT_EQ(lower(result_lines).find(lower(identity)), std::string::npos) << identity << " in\n" << result_lines;
    EXPECT_EQ(lower(read_file_bytes(outcome_file)).find(lower(identity)), std::string::npos) << identity;
  }
  EXPECT_NE(result_lines.find("Event logs left out: binary exports cannot be redacted"), std::string::npos);

  // Support can still follow one user and reach the API host.
  std::string all;
  for (const auto& [path, bytes] : files) all += bytes;
  EXPECT_NE(all.find("api-4f7c21d9.sorrelsecurity.example"), std::string::npos);
  EXPECT_NE(all.find("Primary authentication succeeded for domain-1\\user-1"), std::string::npos);
  EXPECT_NE(all.find("Username: user-1"), std::string::npos);
  EXPECT_NE(all.find("Hostname: host-1"), std::string::npos);

  const std::string map = read_file_bytes(maps[0]);
  for (const char* line : {"host-1\tWKS-PLANT77\r\n", "user-1\tpmueller\r\n", "device-1\tPauls Pixel 8\r\n"}) {
    EXPECT_NE(map.find(line), std::string::npos) << line << "\n" << map;
  }
  const auto outcome = nlohmann::json::parse(read_file_bytes(outcome_file));
  EXPECT_EQ(outcome["computer"], "host-1");
  EXPECT_EQ(outcome["findings"]["product_version"], "4.3.1.207");  // a version, not an address
  EXPECT_EQ(outcome["redacted"], true);
}

// UTF-8 to UTF-16LE bytes, for names in any script.
std::string utf16le_of(const std::string& text) {
  std::string bytes;
  for (const char16_t unit : utf8_to_utf16(text)) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// The identities a hostile tester planted where a real computer has them, in the forms that once
// got through: names in other scripts and letter cases, a credential provider's name quoting them,
// accounts, UNC hosts, addresses in every spelling, a proxy with a password, a one-letter API host,
// and names that are common words.
TEST(RedactedCollect, IdentitiesPlantedInEveryFormSurviveNowhere) {
  TempDir dir;
  const fs::path machine = copy_demo_machine(dir);
  const std::vector<std::pair<std::string, std::string>> planted = {
      {"LAPTOP-JS4821", "BÜRO-PC"},  {"jsmith", "Zoë"}, {"CONTOSO", "IT"}, {"contoso", "münchen"},
      {"Jordan Smith", "山田 太郎"},
  };
  for (const fs::path& file : {machine / "machine.json", machine / "registry.reg"}) {
    std::string text = read_file_bytes(file);
    for (const auto& [from, to] : planted) text = replace_all(text, from, to);
    write_file_bytes(file, text);
  }
  std::string registry = read_file_bytes(machine / "registry.reg");
  registry = replace_all(registry, "\"Host\"=\"api-4f7c21d9.sorrelsecurity.example\"", "\"Host\"=\"s\"");
  registry +=
      "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Authentication\\Credential "
      "Providers\\{11111111-2222-3333-4444-555555555555}]\r\n"
      "@=\"Citrix bridge on BÜRO-PC for CORP\\\\kwagner k.wagner@corp-mail.example 10.20.30.41\"\r\n";
  write_file_bytes(machine / "registry.reg", registry);
  std::string json = read_file_bytes(machine / "machine.json");
  json = replace_all(json, "\"proxy\": \"proxy.münchen.local:8080\"",
                     "\"proxy\": \"http://svc:Passw0rd@10.20.30.40:3128\"");
  write_file_bytes(machine / "machine.json", json);
  for (const auto& entry : fs::directory_iterator(machine / PRODUCT_LOGS)) {
    std::string text = read_file_bytes(entry.path());
    for (const auto& [from, to] : planted) text = replace_all(text, from, to);
    write_file_bytes(entry.path(), text);
  }
  std::string log = read_file_bytes(machine / PRODUCT_LOGS / "sorrel.log");
  const std::string stamp = log.substr(log.rfind('\n', log.size() - 2) + 1, 17);
  for (const char* line : {
           "[Info] Logon attempt: CORP\\kwagner",
           "[Info] Profile C:\\Users\\ZOË\\AppData and C:\\Users\\Zoe\xCC\x88\\Desktop, MÜNCHEN.LOCAL office",
           "[Debug] Roaming share \\\\FILESRV01\\profiles$, C:\\Users\\山田 太郎\\Documents",
           "[Info] 山田 太郎 logged on",
           "[Debug] Agent version 4.3.1.207, proxy 10.9.8.5:3128, fallback http://svc:Passw0rd@10.20.30.40:3128",
           "[Debug] Radio MAC 3CA62F118ED4. Peer fe80::aa:bb:cc:dd. Hive s-1-5-21-5-6-7-1001_Classes loaded",
           "[Debug] Adapter 3c:a6:2f:11:8e:d5: gateway FE80::1C2D:3E4F:5A6B:7C8D: mail k.wagner@corp-mail.example.",
           "[Info] PC/SC smart card ready; admin approval mode on; IT policy {6A0F93C2-1B5E-4D7A-9E21-C4B7D0A38F15} "
           "at 23:41:44 on port 443",
       }) {
    log += stamp + " [4128](5532) " + line + "\r\n";
  }
  write_file_bytes(machine / PRODUCT_LOGS / "sorrel.log", log);

  const fs::path output = dir.path() / "out";
  const fs::path outcome_file = dir.path() / "outcome.json";
  const CollectOutcome run = run_collect({"--machine", machine.string(), "--output", output.string(), "--time", "3000",
                                          "--unit", "days", "--redact", "--json", outcome_file.string()});
  ASSERT_EQ(run.exit_code, 0) << run.out;
  const auto archives = entries_of(output, ".zip");
  ASSERT_EQ(archives.size(), 1U);
  const auto maps = entries_of(output, ".txt");
  ASSERT_EQ(maps.size(), 1U);
  const fs::path unpacked = dir.path() / "unpacked";
  ASSERT_TRUE(unpack(archives[0], unpacked));
  const auto files = files_under(unpacked);
  ASSERT_FALSE(files.empty());
  const std::string result_lines = run.out.substr(0, run.out.rfind('\n', run.out.size() - 2));
  const std::string outcome_text = read_file_bytes(outcome_file);
  std::string all;
  for (const auto& [path, bytes] : files) all += bytes + "\n";

  // Each identity in the letter cases it may take.
  const std::vector<std::string> identities = {"BÜRO-PC",
                                               "büro-pc",
                                               "Büro-PC",
                                               "Zoë",
                                               "ZOË",
                                               "zoë",
                                               "Zoe\xCC\x88",
                                               "münchen",
                                               "MÜNCHEN",
                                               "山田",
                                               "kwagner",
                                               "KWAGNER",
                                               "k.wagner@corp-mail.example",
                                               "FILESRV01",
                                               "filesrv01",
                                               "10.20.30.41",
                                               "10.20.30.40",
                                               "10.9.8.5",
                                               "3CA62F118ED4",
                                               "3ca62f118ed4",
                                               "fe80::aa:bb:cc:dd",
                                               "3c:a6:2f:11:8e:d5",
                                               "FE80::1C2D:3E4F",
                                               "fe80::1c2d:3e4f",
                                               "s-1-5-21-5-6-7-1001",
                                               "S-1-5-21-3623811015",
                                               "Passw0rd",
                                               "IT\\",
                                               "\\Users\\Zo"};
  for (const std::string& identity : identities) {
    for (const auto& [path, bytes] : files) {
      EXPECT_EQ(bytes.find(identity), std::string::npos) << identity << " in " << path.filename();
      EXPECT_EQ(bytes.find(utf16le_of(identity)), std::string::npos)
          << identity << " (UTF-16LE) in " << path.filename();
      EXPECT_EQ(path.string().find(identity), std::string::npos) << identity << " in the entry name " << path;
    }
    EXPECT_EQ(result_lines.find(identity), std::string::npos) << identity << " in\n" << result_lines;
    EXPECT_EQ(outcome_text.find(identity), std::string::npos) << identity << " in\n" << outcome_text;
  }
  // JSON escapes a backslash; the domain before one is just as absent there.
  EXPECT_EQ(outcome_text.find("IT\\\\"), std::string::npos);
  const std::string map = read_file_bytes(maps[0]);
  for (const char* secret : {"Passw0rd", "svc:"}) EXPECT_EQ(map.find(secret), std::string::npos) << map;
  EXPECT_EQ(fs::status(maps[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // What support needs stays: versions, GUIDs, times, ports, the API host, ordinary words.
  for (const char* kept :
       {"4.3.1.207", "{6A0F93C2-1B5E-4D7A-9E21-C4B7D0A38F15}", "23:41:44", ":3128", "port 443", "PC/SC smart card",
        "admin approval mode", " IT policy", "Logon attempt: domain-", "http://***@ip-", ": (REG_SZ)         s\r\n"}) {
    EXPECT_NE(all.find(kept), std::string::npos) << kept;
  }
  const auto outcome = nlohmann::json::parse(outcome_text);
  EXPECT_EQ(outcome["findings"]["product_version"], "4.3.1.207");
  ASSERT_TRUE(outcome["findings"]["credential_provider_conflicts"].is_array());
  bool bridge = false;
  for (const auto& conflict : outcome["findings"]["credential_provider_conflicts"]) {
    const std::string name = conflict["name"].get<std::string>();
    bridge = bridge || (name.rfind("Citrix bridge on host-", 0) == 0 && name.find(" for domain-") != std::string::npos);
  }
  EXPECT_TRUE(bridge) << outcome["findings"].dump(2);
}

}  // namespace
}  // namespace sorrel::testing
