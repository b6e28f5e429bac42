#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "report/redact_folder.h"
#include "report/redaction.h"
#include "report/redaction_patterns.h"
#include "report/redaction_scan.h"
#include "report/unicode_text.h"
#include "report/word_names.h"
#include "support/temp_dir.h"

namespace sorrel {
namespace {

struct ShapeCase {
  const char* text;
  std::vector<std::string> found;  // the matched texts, in order; empty: nothing personal
};

std::vector<std::string> matched(const std::string& text) {
  std::vector<IdentityMatch> matches = find_identity_shapes(text);
  std::sort(matches.begin(), matches.end(),
            [](const IdentityMatch& a, const IdentityMatch& b) { return a.begin < b.begin; });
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
      {"HKEY_USERS\\S-1-12-1-2045326133-1234567890-123456789-987654321\\Software",
       {"S-1-12-1-2045326133-1234567890-123456789-987654321"}},
      {"UPN: jane.doe@contoso.com.", {"jane.doe@contoso.com"}},
      {"[Info] Primary authentication succeeded for CONTOSO\\jsmith", {"CONTOSO", "jsmith"}},
      {"[Warning] Second factor timed out for CONTOSO\\jsmith; retrying", {"CONTOSO", "jsmith"}},
      {"TEMP=C:\\Users\\jsmith\\AppData\\Local\\Temp", {"jsmith"}},
      {"C:\\Users\\Jane Doe\\Desktop\\out", {"Jane Doe"}},
      {"log saved under C:\\Users\\jsmith as before", {"jsmith"}},
      {"[Info] Sending push to device 'iPhone 15' (DPQZ7W0X1Y2Z3A4B5C6D)", {"iPhone 15", "DPQZ7W0X1Y2Z3A4B5C6D"}},
      {"Paired device \"Galaxy Buds2\" connected", {"Galaxy Buds2"}},
      // the forms that used to get through
      {"s-1-5-21-3623811015-3361044348-30300820-1013 lower case", {"s-1-5-21-3623811015-3361044348-30300820-1013"}},
      {"HKEY_USERS\\S-1-5-21-1-2-3-1001_Classes\\Software", {"S-1-5-21-1-2-3-1001"}},
      {"MAC 3C-A6-2F-11-8E-D4.", {"3C-A6-2F-11-8E-D4"}},
      {"mac 3c:a6:2f:11:8e:d4: up", {"3c:a6:2f:11:8e:d4"}},
      {"MAC 3CA62F118ED4 and 3ca6.2f11.8ed4", {"3CA62F118ED4", "3ca6.2f11.8ed4"}},
      {"gateway FE80::1C2D:3E4F:5A6B:7C8D.", {"FE80::1C2D:3E4F:5A6B:7C8D"}},
      {"peer [2001:db8::5]:443, mapped ::ffff:10.1.2.3", {"2001:db8::5", "::ffff:10.1.2.3"}},
      {"Address:fe80::1c2d:3e4f", {"fe80::1c2d:3e4f"}},
      {"[Info] Agent version 4.3.1.207, proxy 10.9.8.5:3128", {"10.9.8.5"}},
      {"Logon attempt: CORP\\kwagner", {"CORP", "kwagner"}},
      {"copied to \\\\FILESRV01\\share\\logs", {"FILESRV01"}},
      {"Hostname: PC", {"PC"}},
      {R"(    "CSName":  "BÜRO-PC",)", {"BÜRO-PC"}},
      {"Host Name . . . . . . . . . . . : WKS-0042", {"WKS-0042"}},
      {"C:\\Users\\Zoë Müller\\Desktop", {"Zoë Müller"}},
      {"proxy http://svc:Passw0rd@10.20.30.40:3128", {"10.20.30.40"}},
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
      {"{60B78E88-EAD8-445C-9CFD-0B87F74EA6CD} and 60b78e88-ead8-445c-9cfd-0b87f74ea6cd", {}},
      {"Connected at 10:40:29.123 to port 443", {}},
      {"std::vector<int>::iterator and Bad::Cafe", {}},
      {"NT AUTHORITY\\SYSTEM, BUILTIN\\Administrators, NT SERVICE\\TrustedInstaller", {}},
      {"C:\\Windows\\System32\\drivers and HKLM\\SOFTWARE\\Policies", {}},
      {"Domain: True and Hostname: N/A", {}},
      {"Sorrel Security\\SorrelCredProv reads \\\\?\\C:\\x", {}},
      {"FileVersion : (REG_SZ)     10.0.26100.1", {}},
      {"mailto:help@ok.example is an address", {"help@ok.example"}},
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

// Texts that teach names one after another, as the product log does when redacted without a
// learning pass: each name is found from the text that taught it on (and before where it gave
// itself away there), whichever of the matchers the redactor has merged it into by then.
TEST(Redactor, NamesTaughtTextByTextAreFoundInEveryLaterText) {
  Redactor redactor({"api.example"});
  constexpr int kPeople = 300;
  for (int i = 0; i < kPeople; ++i) {
    const std::string person = "person" + std::to_string(i);
    const std::string out = redactor.redact("profile of " + person + ": C:\\Users\\" + person + "\\Desktop");
    ASSERT_EQ(out,
              "profile of user-" + std::to_string(i + 1) + ": C:\\Users\\user-" + std::to_string(i + 1) + "\\Desktop");
    // Every name taught so far, in a text that shows none of them by its shape.
    if (i % 37 == 0 || i == kPeople - 1) {
      std::string roll;
      std::string expected;
      for (int j = 0; j <= i; ++j) {
        roll += "PERSON" + std::to_string(j) + " ";
        expected += "user-" + std::to_string(j + 1) + " ";
      }
      ASSERT_EQ(redactor.redact(roll), expected) << "after " << i + 1 << " people";
    }
  }
  // A kept text given later as an identity is replaced from then on, wherever it was learned.
  EXPECT_EQ(redactor.redact("api.example person7"), "api.example user-8");
  redactor.add_identity(IdentityKind::host, "api.example");
  EXPECT_EQ(redactor.redact("api.example person7"), "host-1 user-8");
}

// A name of one ASCII word that comes after the first text is found by a look-up per word of the
// text rather than by the automaton: it must stand exactly where the automaton finds a name
// given before the first text, next to characters of any script that fold to ASCII or not.
TEST(Redactor, OneWordNamesThatComeLateStandWhereNamesGivenFirstDo) {
  Redactor given;
  given.add_identity(IdentityKind::user, "smith");
  given.add_identity(IdentityKind::host, "kim_7");
  Redactor learned;  // learns them from a text, after its first
  Redactor added;    // is given them after its first text
  for (Redactor* redactor : {&given, &learned, &added}) {
    // A name before the first text, so the later ones are not in the first automaton.
    redactor->add_identity(IdentityKind::domain, "contoso");
    EXPECT_EQ(redactor->redact("nothing personal"), "nothing personal");
    if (redactor == &added) {
      redactor->add_identity(IdentityKind::user, "smith");
      redactor->add_identity(IdentityKind::host, "kim_7");
    }
    EXPECT_EQ(redactor->redact("C:\\Users\\smith and Hostname: KIM_7"), "C:\\Users\\user-1 and Hostname: host-1");
  }
  struct Case {
    const char* text;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"SMITH, Smith. smith's (smith) x-smith-y smith_x xsmith smith2",
       "user-1, user-1. user-1's (user-1) x-user-1-y smith_x xsmith smith2"},
      {"\u017Fmith and \u212Aim_7", "user-1 and host-1"},  // long s and the Kelvin sign fold to ASCII
      {"smith\u0301 \u00E9smith 山smith smith山",
       "smith\u0301 \u00E9smith 山smith smith山"},  // inside a word of another script
      {"\xFFsmith\xFE smith\u00A0kim_7",
       "\xFFuser-1\xFE user-1\u00A0host-1"},  // invalid bytes and spaces of other scripts
      {"smith", "user-1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(given.redact(c.text), c.expected) << c.text;
    EXPECT_EQ(learned.redact(c.text), c.expected) << c.text;
    EXPECT_EQ(added.redact(c.text), c.expected) << c.text;
  }
}

// What the look-up per word rests on: a character whose folding is ASCII letters, digits or "_"
// is a word character itself, so such a name never spans a character that ends a word.
TEST(UnicodeText, CharactersThatFoldToAsciiWordBytesAreWordCharacters) {
  int folding_to_ascii = 0;
  for (char32_t character = 0x80; character <= 0x10FFFF; ++character) {
    if (character >= 0xD800 && character <= 0xDFFF) continue;
    std::string text;
    if (character < 0x800) {
      text = {static_cast<char>(0xC0 | (character >> 6)), static_cast<char>(0x80 | (character & 0x3F))};
    } else if (character < 0x10000) {
      text = {static_cast<char>(0xE0 | (character >> 12)), static_cast<char>(0x80 | ((character >> 6) & 0x3F)),
              static_cast<char>(0x80 | (character & 0x3F))};
    } else {
      text = {static_cast<char>(0xF0 | (character >> 18)), static_cast<char>(0x80 | ((character >> 12) & 0x3F)),
              static_cast<char>(0x80 | ((character >> 6) & 0x3F)), static_cast<char>(0x80 | (character & 0x3F))};
    }
    char folding[kMaxFoldedCharacter];
    std::size_t length = 0;
    const std::string_view folded_bytes(folding, fold_character(text, 0, folding, length));
    if (!WordNames::fits(folded_bytes)) continue;
    ++folding_to_ascii;
    EXPECT_TRUE(is_word_character(character)) << std::hex << static_cast<std::uint32_t>(character);
  }
  EXPECT_GT(folding_to_ascii, 0);  // the Kelvin sign, the long s, ligatures
}

// A known name where a shape shows the same text: the shape, which knows what the text is there,
// gives the token its kind, however many kinds of span the text holds.
TEST(Redactor, WhereAShapeCoversAKnownNameTheShapeGivesTheKind) {
  Redactor redactor;
  redactor.add_identity(IdentityKind::domain, "CORP");
  EXPECT_EQ(redactor.redact("Hostname: CORP"), "Hostname: host-1");
  // Spans of many finders and names in one text, so they come in more runs than are merged.
  std::string text =
      "Hostname: CORP, CORP\\kwagner, C:\\Users\\kwagner, kwagner@corp.example, 10.1.2.3, "
      "S-1-5-21-1-2-3-1001, 3C-A6-2F-11-8E-D4, fe80::1, SSID: Corp, Owner: kwagner";
  for (int i = 0; i < 20; ++i) text += ", user" + std::to_string(i) + "@corp.example";
  text += "; Hostname: CORP";
  const std::string out = redactor.redact(text);
  EXPECT_EQ(out.rfind("; Hostname: host-1"), out.size() - std::string("; Hostname: host-1").size()) << out;
}

// Names in any script and letter case, composed or not, as whole words by Unicode classes.
// Also with names too many for the matcher's dense table, which then steps its trie.
TEST(Redactor, MatchesNamesInAnyScriptAndCase) {
  for (const int extra : {0, 6000}) {
    Redactor redactor;
    redactor.add_identity(IdentityKind::user, "Zoë");
    redactor.add_identity(IdentityKind::domain, "MÜNCHEN");
    redactor.add_identity(IdentityKind::host, "BÜRO-PC");
    redactor.add_identity(IdentityKind::user, "山田");
    redactor.add_identity(IdentityKind::user, "Straße");
    unsigned seed = 7;
    for (int i = 0; i < extra; ++i) {
      std::string name = "q";
      for (int letter = 0; letter < 20; ++letter) {
        seed = seed * 1103515245U + 12345U;
        name += static_cast<char>("abcdefghijklmnopqrstuvwxyz0123456789"[(seed >> 16) % 36]);
      }
      redactor.add_identity(IdentityKind::host, name);
    }
    struct Case {
      const char* text;
      const char* expected;
    };
    const std::vector<Case> cases = {
        {"ZOË and zoë and Zoe\u0308", "user-1 and user-1 and user-1"},
        {"C:\\Users\\Zoë\\AppData", "C:\\Users\\user-1\\AppData"},
        {"münchen\\zoë", "domain-1\\user-1"},
        {"büro-pc.München.example", "host-1.domain-1.example"},
        {"user 山田 logged on", "user user-2 logged on"},
        {"STRASSE", "user-3"},
        // inside another word of any script it is somebody else's
        {"Zoëlla, 山田太郎x, MÜNCHENER", "Zoëlla, 山田太郎x, MÜNCHENER"},
    };
    for (const Case& c : cases) EXPECT_EQ(redactor.redact(c.text), c.expected) << extra << ": " << c.text;
  }
}

// Common words that are names stay words; they are replaced only where they stand as the identity.
TEST(Redactor, CommonWordsAreReplacedOnlyWhereTheyStandAsTheIdentity) {
  Redactor redactor;
  redactor.add_identity(IdentityKind::user, "admin");
  redactor.add_identity(IdentityKind::host, "PC");
  redactor.add_identity(IdentityKind::domain, "IT");
  redactor.add_identity(IdentityKind::user, "test");
  struct Case {
    const char* text;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"PC/SC smart card service", "PC/SC smart card service"},
      {"admin approval mode", "admin approval mode"},
      {"IT is a test of it", "IT is a test of it"},
      {"Logon attempt: IT\\admin", "Logon attempt: domain-1\\user-1"},
      {"Hostname: PC", "Hostname: host-1"},
      {"C:\\Users\\test\\Desktop", "C:\\Users\\user-2\\Desktop"},
  };
  for (const Case& c : cases) EXPECT_EQ(redactor.redact(c.text), c.expected) << c.text;
}

TEST(Redactor, KeptTextsAreWholeWordsSoAShortHostHidesNothing) {
  Redactor redactor({"s"});
  redactor.add_identity(IdentityKind::host, "WKS-PLANT77");
  redactor.add_identity(IdentityKind::user, "jsmith");
  redactor.keep("4.3.1.207");
  EXPECT_EQ(redactor.redact("jsmith on WKS-PLANT77 reaches s at 10.1.2.3, version 4.3.1.207"),
            "user-1 on host-1 reaches s at ip-1, version 4.3.1.207");
  // A kept text that is also an identity is replaced: keeping may hide nothing.
  redactor.keep("jsmith");
  EXPECT_EQ(redactor.redact("jsmith"), "user-1");
}

TEST(Redactor, UrlCredentialsAreRemovedAndNeverMapped) {
  Redactor redactor;
  EXPECT_EQ(redactor.redact("proxy http://svc:Passw0rd@10.20.30.40:3128 and svc2:S3cret!x@proxy.corp.example:8080"),
            "proxy http://***@ip-1:3128 and ***@proxy.corp.example:8080");
  redactor.learn("ftp://anna@files.example/x");
  EXPECT_EQ(redactor.redact("ftp://anna@files.example/x"), "ftp://***@files.example/x");
  const std::string map = redactor.map_text();
  for (const char* secret : {"Passw0rd", "S3cret", "svc", "anna"})
    EXPECT_EQ(map.find(secret), std::string::npos) << map;
}

TEST(Redactor, EverySpellingOfAnAddressGetsOneToken) {
  Redactor redactor;
  const std::string text =
      "3C-A6-2F-11-8E-D4 3c:a6:2f:11:8e:d4 3CA62F118ED4 3ca6.2f11.8ed4 "
      "2001:db8:0:0:0:0:0:5 2001:DB8::5 2001:0db8::0005 s-1-5-21-1-2-3-500 S-1-5-21-1-2-3-500";
  EXPECT_EQ(redactor.redact(text), "mac-1 mac-1 mac-1 mac-1 ip-1 ip-1 ip-1 sid-1 sid-1");
}

TEST(Redactor, LongLinesOfAddressesAreRedactedWhole) {
  Redactor redactor;
  std::string line;
  std::string expected;
  for (int i = 0; i < 40000; ++i) {
    line += "10." + std::to_string(i / 250 % 250) + "." + std::to_string(i % 250) + ".7 ";
    expected += "ip-" + std::to_string(i + 1) + " ";
  }
  EXPECT_EQ(redactor.redact(line), expected);
}

// Twelve names more, each beginning with a letter of its own: too many first bytes for the
// matcher's pass to compare sixteen at a time, so it looks each byte up instead.
void add_names_past_the_fast_pass(Redactor& redactor) {
  for (const char* name : {"bq7", "dq7", "eq7", "fq7", "gq7", "hq7", "iq7", "kq7", "nq7", "oq7", "rq7", "vq7"})
    redactor.add_identity(IdentityKind::network, name);
}

// `text` after 0 to `most` spaces redacts to `redacted` after as many, with a fresh redactor each time.
template <typename MakeRedactor>
void expect_at_every_shift(const MakeRedactor& make, const std::string& text, const std::string& redacted,
                           std::size_t most) {
  for (std::size_t shift = 0; shift <= most; ++shift) {
    const std::string pad(shift, ' ');
    EXPECT_EQ(make()->redact(pad + text), pad + redacted) << text << " after " << shift;
  }
}

// The passes that look at sixteen bytes at a time: each case is redacted after every shift
// from 0 to 17 bytes, so its names and shapes start, end and straddle a block's edge, and at
// every length of the text after it, so they also stand at the text's end.
TEST(Redactor, NamesAndShapesAreFoundWhereverTheBlocksOfSixteenBytesFall) {
  struct Case {
    const char* text;
    const char* redacted;
  };
  const std::vector<Case> cases = {
      {"CONTOSO\\jsmith", "domain-1\\user-1"},
      {"jsmith", "user-1"},
      {"ZO\u00cb", "user-1"},
      {"Zo\u00eb@contoso.com", "email-1"},
      {"B\u00fcro M\u00dcNCHEN \u5c71\u7530 jsmith", "B\u00fcro domain-1 \u5c71\u7530 user-1"},
      {"\u5c71jsmith\u7530 jsmith\u00e9", "\u5c71jsmith\u7530 jsmith\u00e9"},
      {"laptop-js4821.contoso.local", "host-1.domain-1"},
      {"via 192.168.178.1:8080", "via ip-1:8080"},
      {"\u00e910.1.2.3 fe80::1c2d:3e4f:5a6b:7c8d", "\u00e910.1.2.3 ip-1"},
      {"3C-A6-2F-11-8E-D4 3ca62f118ed4", "mac-1 mac-1"},
      {"{60b78e88-ead8-445c-9cfd-0b87f74ea6cd} 0123456789abcdef0",
       "{60b78e88-ead8-445c-9cfd-0b87f74ea6cd} 0123456789abcdef0"},
      {"sid S-1-5-21-3623811015-3361044348-30300820-1013", "sid sid-1"},
      {"a10.1.2.3 x5.6.7.8_ 9.8.7.6", "a10.1.2.3 x5.6.7.8_ ip-1"},
      {"C:\\Users\\pat\\x", "C:\\Users\\user-1\\x"},
  };
  // Few names, whose first bytes a pass compares sixteen at a time, and many, which it looks up
  // one by one.
  for (const bool many : {false, true}) {
    const auto make = [many] {
      auto redactor = std::make_unique<Redactor>();
      redactor->add_identity(IdentityKind::host, "LAPTOP-JS4821");
      redactor->add_identity(IdentityKind::domain, "contoso.local");
      redactor->add_identity(IdentityKind::user, "jsmith");
      redactor->add_identity(IdentityKind::domain, "CONTOSO");
      redactor->add_identity(IdentityKind::user, "zo\u00eb");
      redactor->add_identity(IdentityKind::domain, "M\u00fcnchen");
      if (many) add_names_past_the_fast_pass(*redactor);
      return redactor;
    };
    for (const Case& one : cases) {
      expect_at_every_shift(make, one.text, one.redacted, 17);
      const std::string text = one.text;
      for (std::size_t cut = 1; cut < text.size(); ++cut) {
        const std::string head = text.substr(0, cut);
        EXPECT_EQ(make()->redact(std::string(16, ' ') + head), std::string(16, ' ') + make()->redact(head)) << head;
      }
    }
  }
}

// The pass skips bytes whose first three cannot begin a name: names that share their first two
// bytes with the words around them, stand at the very end, or follow a byte it cannot judge.
TEST(Redactor, NamesSharingTheirFirstBytesWithTheTextAroundThemAreFound) {
  struct Case {
    const char* text;
    const char* redacted;
  };
  const std::vector<Case> cases = {
      {"zqy zqx", "zqy user-1"},
      {"zqzqx zqx", "zqzqx user-1"},
      {"a zqx", "a user-1"},
      {"a zq", "a zq"},
      {"zq-7.", "domain-1."},
      {"zq-zqx", "zq-user-1"},
      {"qqq9 qq9", "qqq9 host-1"},
      {"zq\u00e9 zqx", "zq\u00e9 user-1"},
      {"\u00e9zqx zqx", "\u00e9zqx user-1"},
      {"jsmitz JSMITH", "jsmitz user-1"},
  };
  for (const bool many : {false, true}) {
    const auto make = [many] {
      auto redactor = std::make_unique<Redactor>();
      redactor->add_identity(IdentityKind::user, "zqx");
      redactor->add_identity(IdentityKind::domain, "zq-7");
      redactor->add_identity(IdentityKind::host, "qq9");
      redactor->add_identity(IdentityKind::user, "jsmith");
      if (many) add_names_past_the_fast_pass(*redactor);
      return redactor;
    };
    for (const Case& one : cases) {
      expect_at_every_shift(make, one.text, one.redacted, 19);
    }
  }
}

// Where the processor compares sixteen bytes at a time, the pass lowers and marks exactly as the
// byte-at-a-time pass every other processor runs.
TEST(RedactionMarks, SixteenBytesAtATimeMarkAsOneByteAtATime) {
  const std::string pieces =
      "Ab1:=@\\/'\"_ sS s-1-5-21-1 a:b::c fe80::1 10.0.0.1 \u00e9a \u5c71: x@y.z 'Q' \xff\xfe"
      "9 ZZ_z";
  for (std::size_t begin = 0; begin < pieces.size(); ++begin) {
    for (const std::size_t length :
         {std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{17}, std::size_t{40}}) {
      const std::string text = pieces.substr(begin, length);
      std::string fast(text.size(), '\0');
      std::string slow(text.size(), '\0');
      shapes::Marks fast_marks;
      shapes::Marks slow_marks;
      shapes::lower_and_mark(text, fast.data(), fast_marks);
      shapes::lower_and_mark_bytewise(text, slow.data(), slow_marks);
      EXPECT_EQ(fast, slow) << text;
      EXPECT_EQ(fast_marks.address_starts, slow_marks.address_starts) << text;
      EXPECT_EQ(fast_marks.sid_starts, slow_marks.sid_starts) << text;
      EXPECT_EQ(fast_marks.punctuation, slow_marks.punctuation) << text;
      EXPECT_EQ(fast_marks.at_signs, slow_marks.at_signs) << text;
      EXPECT_EQ(fast_marks.slashes, slow_marks.slashes) << text;
      EXPECT_EQ(fast_marks.quotes, slow_marks.quotes) << text;
    }
  }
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

// UTF-16LE files (as Windows tools write them) are redacted as text and stay UTF-16LE; a file named
// after somebody is renamed; the map is created new, for its owner alone.
TEST(RedactFolder, RedactsUtf16FilesAndFileNamesAndKeepsTheMapPrivate) {
  testing::TempDir dir;
  const auto folder = dir.path() / "run";
  std::filesystem::create_directories(folder);
  const auto utf16 = [](const std::string& ascii, bool bom) {
    std::string bytes = bom ? "\xFF\xFE" : "";
    for (const char c : ascii) {
      bytes += c;
      bytes += '\0';
    }
    return bytes;
  };
  std::ofstream(folder / "wide.txt", std::ios::binary)
      << utf16("Logon attempt: CORP\\kwagner\r\nKWAGNER again\r\n", true);
  std::ofstream(folder / "plain.txt", std::ios::binary) << utf16("ip 10.1.2.3", false);
  std::ofstream(folder / "trace-kwagner.log", std::ios::binary) << "kwagner";
  Redactor redactor;
  redact_folder(folder.string(), redactor);
  const auto bytes = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(bytes(folder / "wide.txt"), utf16("Logon attempt: domain-1\\user-1\r\nuser-1 again\r\n", true));
  EXPECT_EQ(bytes(folder / "plain.txt"), utf16("ip ip-1", false));
  EXPECT_FALSE(std::filesystem::exists(folder / "trace-kwagner.log"));
  EXPECT_EQ(bytes(folder / "trace-user-1.log"), "user-1");

  const auto map_path = dir.path() / "map.txt";
  write_redaction_map(map_path.string(), redactor);
  EXPECT_EQ(std::filesystem::status(map_path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Never through a link planted at its name, nor over a file already there.
  const auto planted = dir.path() / "planted-map.txt";
  const auto elsewhere = dir.path() / "elsewhere.txt";
  std::filesystem::create_symlink(elsewhere, planted);
  EXPECT_THROW(write_redaction_map(planted.string(), redactor), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(elsewhere));
  EXPECT_THROW(write_redaction_map(map_path.string(), redactor), std::runtime_error);
}

}  // namespace
}  // namespace sorrel
