// Waits on an X display for a top-level window to be mapped, shaped and
// exposed: the real-window test starts it before the program, so it sees the
// window's own events rather than guessing from the screen's pixels when the
// program is slow to start. Prints "ready" once it listens, then
// "window x y w h" when a window has all three and exits 0; exits 1 after
// the bound given in milliseconds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <poll.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace {

struct TSeen {
  bool mapped = false, shaped = false, exposed = false;
};

template <class T> using TReply = std::unique_ptr<T, decltype(&std::free)>;

void Watch(xcb_connection_t *c, xcb_window_t w) {
  const uint32_t mask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
  xcb_shape_select_input(c, w, 1);
}

bool Shaped(xcb_connection_t *c, xcb_window_t w) {
  TReply<xcb_shape_query_extents_reply_t> r(
      xcb_shape_query_extents_reply(c, xcb_shape_query_extents(c, w), nullptr), &std::free);
  return r && r->bounding_shaped;
}

} // namespace

int main(int argc, char **argv) {
  const int boundMs = argc > 1 ? std::atoi(argv[1]) : 60000;
  xcb_connection_t *c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c))
    return 2;
  const xcb_query_extension_reply_t *shape = xcb_get_extension_data(c, &xcb_shape_id);
  if (!shape || !shape->present)
    return 2;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootMask);
  xcb_flush(c);
  std::printf("ready\n");
  std::fflush(stdout);

  std::map<xcb_window_t, TSeen> seen;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  for (;;) {
    xcb_generic_event_t *e;
    while ((e = xcb_poll_for_event(c))) {
      const uint8_t type = e->response_type & 0x7f;
      xcb_window_t w = 0;
      if (type == XCB_CREATE_NOTIFY) {
        w = reinterpret_cast<xcb_create_notify_event_t *>(e)->window;
        Watch(c, w);
        seen[w];
      } else if (type == XCB_MAP_NOTIFY) {
        w = reinterpret_cast<xcb_map_notify_event_t *>(e)->window;
        seen[w].mapped = true;
        // The window's first exposure may have come before our interest in it
        // reached the server: ask for one more, which the program also sees
        // as a request to repaint.
        Watch(c, w);
        xcb_clear_area(c, 1, w, 0, 0, 0, 0);
      } else if (type == XCB_UNMAP_NOTIFY) {
        w = reinterpret_cast<xcb_unmap_notify_event_t *>(e)->window;
        seen[w] = {};
      } else if (type == XCB_EXPOSE) {
        const auto *x = reinterpret_cast<xcb_expose_event_t *>(e);
        w = x->window;
        if (x->count == 0 && seen[w].mapped) {
          seen[w].exposed = true;
          seen[w].shaped = seen[w].shaped || Shaped(c, w); // shaped before we listened
        }
      } else if (type == shape->first_event + XCB_SHAPE_NOTIFY) {
        const auto *s = reinterpret_cast<xcb_shape_notify_event_t *>(e);
        w = s->affected_window;
        if (s->shape_kind == XCB_SHAPE_SK_BOUNDING && s->shaped)
          seen[w].shaped = true;
      }
      std::free(e);
      if (w && seen.count(w)) {
        const TSeen &s = seen[w];
        if (s.mapped && s.shaped && s.exposed) {
          TReply<xcb_get_geometry_reply_t> g(
              xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr), &std::free);
          if (g)
            std::printf("window %d %d %d %d\n", g->x, g->y, g->width, g->height);
          std::fflush(stdout);
          xcb_disconnect(c);
          return 0;
        }
      }
    }
    xcb_flush(c);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now()).count();
    if (left <= 0 || xcb_connection_has_error(c))
      break;
    pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
    poll(&p, 1, int(left));
  }
  xcb_disconnect(c);
  return 1;
}
