/*
 * Recognises a support bundle by its file name alone, without opening it.
 */
#include "ui/tabs/log_viewer_bundle.h"

namespace sorrel {

bool is_bundle_file_name(const QString& file_name) {
  return file_name.startsWith("SorrelSupport", Qt::CaseInsensitive) && file_name.endsWith(".zip", Qt::CaseInsensitive);
}

}  // namespace sorrel
