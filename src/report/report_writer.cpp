#include "report/report_writer.h"

#include <stdexcept>
#include <utility>

namespace sorrel {

ReportWriter::ReportWriter(std::shared_ptr<const DiagnosticsCollector> collector, Clock clock)
    : collector_(std::move(collector)), clock_(std::move(clock)) {}

// Not built yet: a run that reaches these fails loudly instead of writing nothing silently.
void ReportWriter::write_sorrel_support_log(const std::string&, const ReportData&) const {
  throw std::logic_error("write_sorrel_support_log is not implemented yet");
}
void ReportWriter::write_credprov_file(const std::string&, const Value&) const {
  throw std::logic_error("write_credprov_file is not implemented yet");
}
void ReportWriter::write_network_file(const std::string&, const Value&) const {
  throw std::logic_error("write_network_file is not implemented yet");
}
void ReportWriter::write_tls_file(const std::string&, const Value&) const {
  throw std::logic_error("write_tls_file is not implemented yet");
}
void ReportWriter::write_policy_file(const std::string&, const Value&) const {
  throw std::logic_error("write_policy_file is not implemented yet");
}
std::string ReportWriter::create_zip(const std::string&, const std::string&) const {
  throw std::logic_error("create_zip is not implemented yet");
}

}  // namespace sorrel
