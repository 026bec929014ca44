/*
 * Each accessor returns a function-local static made on first call, so the registering side and
 * the caller share one object of each kind.
 */
#include "AdapterFactory.h"

namespace lv {

TControlAdapterFactory& ControlAdapterFactory() {
  static TControlAdapterFactory factory;
  return factory;
}

TToolBarHandlerFactory& ToolBarHandlerFactory() {
  static TToolBarHandlerFactory factory;
  return factory;
}

TFormScrollBars& FormScrollBars() {
  static TFormScrollBars bars;
  return bars;
}

THandlerCachePainter& HandlerCachePainter() {
  static THandlerCachePainter painter;
  return painter;
}

}  // namespace lv
