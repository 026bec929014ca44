#include "AdapterFactory.h"

namespace lv {

TControlAdapterFactory& ControlAdapterFactory() {
  static TControlAdapterFactory factory;
  return factory;
}

}  // namespace lv
