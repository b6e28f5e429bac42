// Redacting text, next to one pass of the same text through the redactor's tokenizer (folding
// and classing every character), timed in the same run: x_scan is the ratio to that pass. The text
// is 4 MiB of product-log content (names, accounts, addresses, MACs, GUIDs, versions) cut into
// lines of the length given as the argument, up to one line of 4 MiB; "addresses" is one line of
// nothing but IPv4 addresses, the case that once took quadratic time, and one of e-mail addresses
// and profile paths; "new people" is lines that each name a person met nowhere before, so that
// every text teaches names (once quadratic too: each rebuilt the matcher of all names). Best of three rounds, taken
// in turn, in processor time: on a shared machine wall time says more about the neighbours than
// about the redactor, which runs on one thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "report/redaction.h"
#include "report/unicode_text.h"

namespace {

constexpr std::size_t kTextBytes = 4U << 20;

std::string log_content(std::size_t bytes) {
  static const std::vector<std::string> kPieces = {
      "12/15/26 23:41:44 [4136](7344) [Info] Second factor approved for CONTOSO\\jsmith (push) ",
      "GET https://api-4f7c21d9.sorrelsecurity.example/auth/v2/auth_status ",
      "client 10.20.30.40 via proxy 192.168.178.1:8080 from LAPTOP-JS4821.contoso.local ",
      "MAC 3C-A6-2F-11-8E-D4 peer fe80::1c2d:3e4f:5a6b:7c8d%14 ",
      "provider {60b78e88-ead8-445c-9cfd-0b87f74ea6cd} version 4.3.1.207 ",
      "profile C:\\Users\\Zoë\\AppData\\Local sid S-1-5-21-3623811015-3361044348-30300820-1013 ",
      "mail jane.doe@contoso.com at 10:40:29 on port 443; Büro München 山田 ",
  };
  std::string text;
  for (std::size_t i = 0; text.size() < bytes; ++i) text += kPieces[i % kPieces.size()];
  text.resize(bytes);
  return text;
}

std::string addresses(std::size_t bytes) {
  std::string text;
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    text += "10." + std::to_string(i / 62500 % 250) + "." + std::to_string(i / 250 % 250) + "." +
            std::to_string(i % 250 + 1) + " ";
  }
  return text;
}

// One line of e-mail addresses and profile paths, each person a few times: many "@" and "\Users\"
// with nothing after them to stop a search early.
std::string mails_and_profiles(std::size_t bytes) {
  std::string text;
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    const std::string person = "person" + std::to_string(i % 2000);
    text += i % 2 == 0 ? person + "@contoso.com " : "C:\\Users\\" + person + "; ";
  }
  return text;
}

// Lines of product log, each naming a person seen nowhere before: every line teaches names.
std::vector<std::string> lines_of_new_people(std::size_t bytes) {
  std::vector<std::string> lines;
  std::size_t total = 0;
  for (std::size_t i = 0; total < bytes; ++i) {
    const std::string person = "user" + std::to_string(i);
    lines.push_back("12/15/26 23:41:44 [4136](7344) [Info] Second factor approved for " + person +
                    "@contoso.com, profile C:\\Users\\" + person + "\n");
    total += lines.back().size();
  }
  return lines;
}

std::vector<std::string> lines_of(const std::string& text, std::size_t length) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size(); at += length) lines.push_back(text.substr(at, length));
  return lines;
}

double seconds_of(const auto& work) {
  const std::clock_t start = std::clock();
  work();
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

void run(benchmark::State& state, const std::vector<std::string>& lines) {
  double scan = 1e9;
  double redact = 1e9;
  // The pass folds into one buffer kept from text to text, as the redactor keeps its own: a
  // fresh buffer per text would time the allocator and the kernel's page faults, not the pass.
  sorrel::FoldedText folded;
  // And the redacted text into one string kept likewise, as the folder's redaction does per file.
  std::string out;
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      scan = std::min(scan, seconds_of([&] {
                        for (const std::string& line : lines) {
                          sorrel::fold_text(line, folded);
                          benchmark::DoNotOptimize(folded.folded.data());
                        }
                      }));
      // A fresh redactor each round: the tokens and the learned names as in one bundle.
      sorrel::Redactor redactor({"api-4f7c21d9.sorrelsecurity.example"});
      redactor.add_identity(sorrel::IdentityKind::host, "LAPTOP-JS4821");
      redactor.add_identity(sorrel::IdentityKind::user, "jsmith");
      redactor.add_identity(sorrel::IdentityKind::domain, "CONTOSO");
      redactor.add_identity(sorrel::IdentityKind::domain, "contoso.local");
      redactor.add_identity(sorrel::IdentityKind::user, "Zoë");
      redactor.add_identity(sorrel::IdentityKind::domain, "München");
      redact = std::min(redact, seconds_of([&] {
                          for (const std::string& line : lines) {
                            redactor.redact(line, out);
                            benchmark::DoNotOptimize(out.data());
                          }
                        }));
    }
    state.SetIterationTime(redact);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(kTextBytes));
  state.counters["x_scan"] = redact / scan;
  state.counters["scan_ms"] = scan * 1000;
}

void BM_RedactLogLines(benchmark::State& state) {
  static const std::string text = log_content(kTextBytes);
  run(state, lines_of(text, static_cast<std::size_t>(state.range(0))));
}

void BM_RedactOneLineOfAddresses(benchmark::State& state) {
  static const std::string text = addresses(kTextBytes);
  run(state, {text});
}

void BM_RedactOneLineOfMailsAndProfiles(benchmark::State& state) {
  static const std::string text = mails_and_profiles(kTextBytes);
  run(state, {text});
}

void BM_RedactLinesOfNewPeople(benchmark::State& state) {
  static const std::vector<std::string> lines = lines_of_new_people(kTextBytes);
  run(state, lines);
}

BENCHMARK(BM_RedactLogLines)
    ->Arg(120)
    ->Arg(4096)
    ->Arg(65536)
    ->Arg(kTextBytes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK(BM_RedactOneLineOfAddresses)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_RedactLinesOfNewPeople)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_RedactOneLineOfMailsAndProfiles)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
