/*
 * Runs an immediate-mode interface in which a component's OnGUI code is seen in two phases: a
 * layout call that builds a tree of entries, and a drawing call that reads their rectangles back
 * and records the items on screen. Public calls go through Sync, which on a new frame swaps the
 * item lists and samples the pointer, and on a new OnGUI call resets the per-call stacks. The
 * drawing call finds its entries by position and kind, so both calls must make the same layout
 * calls in the same order. A press is matched against the previous frame's picture and kept as a
 * control number, so controls must also be called alike from frame to frame.
 */
#include "engine/ui/Gui.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/text/Format.h"
#include "engine/ui/EventSystem.h"

namespace tarn::engine::ui {

namespace {

// Stands for no upper limit. Sums test for it with >= before adding, so a total with an unlimited
// part stays exactly this value.
constexpr float kUnbounded = std::numeric_limits<float>::max();
constexpr float kWheelStep = 20.0F;  // pixels a scroll-wheel notch moves a scroll view

// Rectangles that do not meet give a zero size, not a negative one: spans 0..10 and 20..30 give x0
// = 20, x1 = 10 and a width of 0.
Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.xMin(), b.xMin());
  const float y0 = std::max(a.yMin(), b.yMin());
  const float x1 = std::min(a.xMax(), b.xMax());
  const float y1 = std::min(a.yMax(), b.yMax());
  return {x0, y0, std::max(0.0F, x1 - x0), std::max(0.0F, y1 - y0)};
}

// ---- automatic layout ------------------------------------------------------------

enum class EntryKind : std::uint8_t { Control, Space, Flexible, Group, ScrollView };

// A node of the layout tree. Links are indexes into LayoutContext::entries, with -1 for none,
// because pointers would not survive the vector growing.
struct Entry {
  EntryKind kind = EntryKind::Control;
  bool vertical = true;  // a group's direction
  int parent = -1;
  int firstChild = -1;
  int lastChild = -1;
  int next = -1;
  // Sizes along each axis; a control's natural size is both its least and, unless it
  // stretches, its most.
  float minWidth = 0.0F;
  // Staying unlimited also tells CalcWidth that no option capped the group, so it may derive the
  // most width from the children.
  float maxWidth = kUnbounded;
  float minHeight = 0.0F;
  float maxHeight = kUnbounded;
  // Only stretching entries are given more than their least size; a large most size alone does not
  // make an entry grow.
  bool stretchWidth = false;
  bool stretchHeight = false;
  // Margins of neighbours overlap rather than add up, see Gap.
  RectOffset margin;
  RectOffset padding;  // a group's
  // What a wrapped control's height is measured with once its width is known.
  bool wrap = false;
  // Set only for wrapped controls, and then only with the fields AddControl copies.
  GuiStyle metrics;
  std::string text;
  // Options that fix the size: applied after measuring.
  float fixedHeight = 0.0F;
  // Keeps CalcWidth from replacing a width given to a group with one worked out from its children.
  bool widthFixed = false;
  Rect rect;  // the result, in the root's coordinates
};

// Options apply in the order given, so a later one overrides an earlier one. Raising the least
// size lifts the most size and lowering the most size pulls down the least, which keeps least <=
// most: from 50/50, MinWidth 80 gives 80/80, and MaxWidth 60 after it gives 60/60.
void ApplyOptions(Entry& e, GuiLayoutOptions options) {
  for (const GuiLayoutOption& o : options) {
    switch (o.type) {
      case GuiLayoutOption::Type::Width:
        e.minWidth = e.maxWidth = o.value;
        // Turned off so that a style's or group's stretching cannot widen the entry past the given
        // width; an ExpandWidth later in the list turns it on again.
        e.stretchWidth = false;
        e.widthFixed = true;
        break;
      case GuiLayoutOption::Type::Height:
        // A fixedHeight above zero also makes CalcHeight leave the least height as it is set here.
        e.minHeight = e.maxHeight = e.fixedHeight = o.value;
        e.stretchHeight = false;
        break;
      case GuiLayoutOption::Type::MinWidth:
        e.minWidth = o.value;
        e.maxWidth = std::max(e.maxWidth, o.value);
        break;
      case GuiLayoutOption::Type::MaxWidth:
        // This also cuts a control's natural width: 120 with MaxWidth 80 becomes 80.
        e.maxWidth = o.value;
        e.minWidth = std::min(e.minWidth, o.value);
        break;
      case GuiLayoutOption::Type::MinHeight:
        e.minHeight = o.value;
        e.maxHeight = std::max(e.maxHeight, o.value);
        break;
      case GuiLayoutOption::Type::MaxHeight:
        e.maxHeight = o.value;
        e.minHeight = std::min(e.minHeight, o.value);
        break;
      case GuiLayoutOption::Type::ExpandWidth:
        e.stretchWidth = o.value != 0.0F;
        // A control's most size starts at its natural size, which would leave it no room to grow.
        // Groups start unlimited, so they keep a cap set earlier in the list. For a control the
        // order counts: MaxWidth after ExpandWidth caps it, MaxWidth before is lifted here.
        if (e.stretchWidth && e.kind == EntryKind::Control) e.maxWidth = kUnbounded;
        break;
      case GuiLayoutOption::Type::ExpandHeight:
        e.stretchHeight = o.value != 0.0F;
        if (e.stretchHeight && e.kind == EntryKind::Control) e.maxHeight = kUnbounded;
        break;
    }
  }
}

// The entries one OnGUI call (of one component) laid out: the screen's root group
// first, then a root per window, children in call order.
struct LayoutContext {
  // The key by which the drawing call finds the tree its own layout call built.
  const Component* drawer = nullptr;
  std::vector<Entry> entries;  // reused from frame to frame
  // Entries from here on are leftovers of earlier use and must not be read.
  std::size_t count = 0;
  // A stack of indexes; the last one is the parent of the next entry added.
  std::vector<int> open;   // groups being filled (layout call)
  std::size_t cursor = 0;  // the next entry the drawing call reads
  bool resolved = false;

  // A root has no parent: the screen's, or a window's.
  Entry& Add(EntryKind kind, bool root = false) {
    // Growing may move all entries, so a reference from an earlier Add must not be used after
    // this. Callers finish with one entry, or keep its index, before adding another.
    if (count == entries.size()) entries.emplace_back();
    const int index = static_cast<int>(count++);
    Entry& e = entries[static_cast<std::size_t>(index)];
    std::string keep = std::move(e.text);  // its storage is reused
    // Wipes links, sizes and options left by whatever used the slot before.
    e = Entry{};
    e.text = std::move(keep);
    e.text.clear();
    e.kind = kind;
    // A window is added while the screen's groups are still open, so it has to ask for having no
    // parent.
    e.parent = root || open.empty() ? -1 : open.back();
    if (e.parent >= 0) {
      Entry& p = entries[static_cast<std::size_t>(e.parent)];
      // lastChild lets a child be appended without walking the list, and keeps children in call
      // order.
      if (p.lastChild >= 0) {
        entries[static_cast<std::size_t>(p.lastChild)].next = index;
      } else {
        p.firstChild = index;
      }
      p.lastChild = index;
    }
    return e;
  }
  Entry& At(int i) { return entries[static_cast<std::size_t>(i)]; }
};

// The larger of the two facing margins counts, not their sum: a bottom of 4 against a top of 6
// leaves 6.
float Gap(const Entry& before, const Entry& after, bool vertical) {
  return vertical ? static_cast<float>(std::max(before.margin.bottom, after.margin.top))
                  : static_cast<float>(std::max(before.margin.right, after.margin.left));
}

// Least and most widths, from the leaves up.
void CalcWidth(LayoutContext& ctx, int index) {
  Entry& g = ctx.At(index);
  // A leaf got its widths when it was added, so there is nothing to derive.
  if (g.kind != EntryKind::Group && g.kind != EntryKind::ScrollView) return;
  float least = 0.0F;
  float most = 0.0F;
  int previous = -1;
  for (int c = g.firstChild; c >= 0; c = ctx.At(c).next) {
    CalcWidth(ctx, c);
    const Entry& e = ctx.At(c);
    // A column is as wide as its widest child with margins, while a row adds its children up. Two
    // controls of 50 and 30 with margins of 4 need 4 + 50 + 4 + 30 + 4 = 92 in a row, but 58 in a
    // column.
    if (g.vertical) {
      const float m = static_cast<float>(e.margin.horizontal());
      least = std::max(least, e.minWidth + m);
      most = std::max(most, e.maxWidth >= kUnbounded ? kUnbounded : e.maxWidth + m);
    } else {
      const float gap = previous < 0 ? static_cast<float>(e.margin.left) : Gap(ctx.At(previous), e, false);
      least += gap + e.minWidth;
      // One unlimited child makes the whole row unlimited, and it stays so for the rest of the
      // loop.
      most = most >= kUnbounded || e.maxWidth >= kUnbounded ? kUnbounded : most + gap + e.maxWidth;
    }
    previous = c;
  }
  // The loop counted the margin before each child; the one after the last child is still owed.
  if (!g.vertical && previous >= 0) {
    least += static_cast<float>(ctx.At(previous).margin.right);
    if (most < kUnbounded) most += static_cast<float>(ctx.At(previous).margin.right);
  }
  if (g.widthFixed) return;  // a width given to the group wins over what its children need
  const float pad = static_cast<float>(g.padding.horizontal());
  // The cap comes last, so a group's MaxWidth holds even when its children need more; they then
  // reach past its edge.
  g.minWidth = std::min(std::max(g.minWidth, least + pad), g.maxWidth);
  if (g.maxWidth >= kUnbounded && !g.stretchWidth)
    g.maxWidth = std::max(g.minWidth, most >= kUnbounded ? most : most + pad);
}

// Shares `room` among entries of least sizes `least` that may grow to `most`,
// stretching ones first in equal parts.
template <class Get>
void Distribute(LayoutContext& ctx, int first, float room, Get&& axis) {
  // With room of 100, A at 10 with a most of 30 and B at 10 without limit, the first share is 50:
  // A takes 20 and stops, B takes 50. The second round gives B the remaining 30, so they end at 30
  // and 90. With negative room no round runs and the entries keep their least sizes.
  int stretching = 0;
  for (int c = first; c >= 0; c = ctx.At(c).next)
    if (axis(ctx.At(c)).stretch) ++stretching;
  // Growing one entry to its most frees the rest for the others: a few rounds settle it.
  for (int round = 0; round < 4 && room > 0.01F && stretching > 0; ++round) {
    const float share = room / static_cast<float>(stretching);
    // Counted anew for the next round, so that entries which reached their most no longer dilute
    // the share.
    stretching = 0;
    for (int c = first; c >= 0; c = ctx.At(c).next) {
      auto a = axis(ctx.At(c));
      if (!a.stretch || *a.size >= a.most) continue;
      const float grown = std::min(a.most, *a.size + share);
      // Only what was really taken is subtracted; the part an entry could not use stays for the
      // next round.
      room -= grown - *a.size;
      *a.size = grown;
      if (grown < a.most) ++stretching;
    }
  }
}

// What Distribute needs of one entry. The pointer leads into the entry's rect, so growing it
// changes the result in place.
struct AxisRef {
  float* size;
  float most;
  bool stretch;
};

// One axis as the placing pass sees it: the fields of an entry it reads and writes.
struct Axis {
  // Pointers to members let Place serve x with width and y with height by the same code, so a
  // change to the placing rules holds for both axes.
  float Rect::*pos;
  float Rect::*size;
  float Entry::*least;
  float Entry::*most;
  bool Entry::*stretch;
  int RectOffset::*before;
  int RectOffset::*after;
  bool vertical;     // a group of this direction stacks its children along the axis
  bool scrollFills;  // a scroll view's content is at least as large as the view
};

// The two axes differ for scroll views: content is at least as wide as the view, but down the page
// it keeps its own least height, however tall the view is.
constexpr Axis kAcross{&Rect::x,
                       &Rect::width,
                       &Entry::minWidth,
                       &Entry::maxWidth,
                       &Entry::stretchWidth,
                       &RectOffset::left,
                       &RectOffset::right,
                       false,
                       true};
constexpr Axis kDown{&Rect::y,
                     &Rect::height,
                     &Entry::minHeight,
                     &Entry::maxHeight,
                     &Entry::stretchHeight,
                     &RectOffset::top,
                     &RectOffset::bottom,
                     true,
                     false};

float Span(const RectOffset& offset, const Axis& axis) {
  return static_cast<float>(offset.*axis.before + offset.*axis.after);
}

// Sizes and positions along one axis, from the root down (widths first, heights once
// the wrapped controls were measured).
void Place(LayoutContext& ctx, int index, float position, float size, const Axis& axis) {
  // The recursion adds no entries, so this reference stays good across the calls below.
  Entry& g = ctx.At(index);
  g.rect.*axis.pos = position;
  g.rect.*axis.size = size;
  if (g.kind != EntryKind::Group && g.kind != EntryKind::ScrollView) return;
  // Can be negative when the group is smaller than its padding; the code below then falls back to
  // the children's least sizes.
  const float inner = size - Span(g.padding, axis);
  const float start = position + static_cast<float>(g.padding.*axis.before);
  if (g.kind == EntryKind::ScrollView) {
    // The content is laid out in its own coordinates.
    for (int c = g.firstChild; c >= 0; c = ctx.At(c).next) {
      // Content starts at 0 here because Gui::BeginScrollView later adds the view's place and the
      // scroll offset through the drawing origin.
      const float least = ctx.At(c).*axis.least;
      Place(ctx, c, 0.0F, axis.scrollFills ? std::max(inner, least) : least, axis);
    }
    return;
  }
  if (g.vertical != axis.vertical) {
    // Children side by side across the axis: each fills the group if it stretches.
    for (int c = g.firstChild; c >= 0; c = ctx.At(c).next) {
      Entry& e = ctx.At(c);
      const float room = inner - Span(e.margin, axis);
      const float least = e.*axis.least;
      // The upper bound is raised to the least size because std::clamp needs its bounds in order.
      // With least 50 and most 120, a room of 200 gives 120 and a room of 30 gives 50, which
      // reaches past the group.
      const float s = e.*axis.stretch ? std::clamp(room, least, std::max(least, e.*axis.most)) : least;
      Place(ctx, c, start + static_cast<float>(e.margin.*axis.before), s, axis);
    }
    return;
  }
  // Each child starts at its least size; the rest goes to stretching ones.
  float used = 0.0F;
  // For an inner size of 100 and children of 20 and 30 with margins of 5, 5 + 20 + 5 + 30 + 5 = 65
  // is used and 35 is left. If only the second one stretches it becomes 65, and the children start
  // at 5 and 30.
  int previous = -1;
  for (int c = g.firstChild; c >= 0; c = ctx.At(c).next) {
    Entry& e = ctx.At(c);
    used +=
        (previous < 0 ? static_cast<float>(e.margin.*axis.before) : Gap(ctx.At(previous), e, axis.vertical)) +
        e.*axis.least;
    // Distribute grows this value in place, so it must hold the least size first.
    e.rect.*axis.size = e.*axis.least;
    previous = c;
  }
  if (previous >= 0) used += static_cast<float>(ctx.At(previous).margin.*axis.after);
  // Negative when the children do not fit; then nothing is shared out and they run past the
  // group's end.
  Distribute(ctx, g.firstChild, inner - used, [&axis](Entry& e) {
    return AxisRef{&(e.rect.*axis.size), e.*axis.most, e.*axis.stretch};
  });
  // Walks the same margins and gaps as the sum above. The two loops must agree, or the children
  // would not end where the group does.
  float at = start;
  previous = -1;
  for (int c = g.firstChild; c >= 0; c = ctx.At(c).next) {
    Entry& e = ctx.At(c);
    at += previous < 0 ? static_cast<float>(e.margin.*axis.before) : Gap(ctx.At(previous), e, axis.vertical);
    Place(ctx, c, at, e.rect.*axis.size, axis);
    at += e.rect.*axis.size;
    previous = c;
  }
}

// Heights, once widths are known, from the leaves up.
void CalcHeight(LayoutContext& ctx, int index) {
  // Needs the across pass of Place to have run, since a wrapped control is measured with the width
  // found there.
  Entry& g = ctx.At(index);
  if (g.kind == EntryKind::Control) {
    if (g.wrap && g.fixedHeight <= 0.0F) {
      const float h = g.metrics.CalcHeight(g.text, g.rect.width);
      g.minHeight = std::min(std::max(h, g.minHeight), g.maxHeight);
    }
    return;
  }
  if (g.kind != EntryKind::Group && g.kind != EntryKind::ScrollView) return;
  float total = 0.0F;
  int previous = -1;
  for (int c = g.firstChild; c >= 0; c = ctx.At(c).next) {
    CalcHeight(ctx, c);
    const Entry& e = ctx.At(c);
    // Only columns add up heights. Rows take the tallest child, and so do scroll views, whose one
    // child is the content group.
    if (g.vertical && g.kind == EntryKind::Group) {
      total +=
          (previous < 0 ? static_cast<float>(e.margin.top) : Gap(ctx.At(previous), e, true)) + e.minHeight;
    } else {
      // A scroll view thus asks for the full height of its content and scrolls down only if
      // something holds it smaller: content of 300 under MaxHeight 100 gives a view of 100, with
      // 200 left to scroll.
      total = std::max(total, e.minHeight + static_cast<float>(e.margin.vertical()));
    }
    previous = c;
  }
  if (g.vertical && g.kind == EntryKind::Group && previous >= 0)
    total += static_cast<float>(ctx.At(previous).margin.bottom);
  total += static_cast<float>(g.padding.vertical());
  // The least height already holds the given value, so the children's total is dropped. They were
  // still visited, because their own heights are needed.
  if (g.fixedHeight > 0.0F) return;
  g.minHeight = std::min(std::max(total, g.minHeight), g.maxHeight);
}

// Lays a root out at `origin`, at least `least` in size; returns its size.
glm::vec2 Resolve(LayoutContext& ctx, int root, glm::vec2 origin, glm::vec2 least, bool fill) {
  // The order matters: widths go up the tree, then down, since wrapped text needs its final width
  // before it has a height; then heights go up and down likewise.
  CalcWidth(ctx, root);
  Entry& r = ctx.At(root);
  // With `fill` the root takes the given size exactly, as the screen does. Otherwise the size is a
  // minimum: a window given 200 whose content needs 260 becomes 260 wide.
  const float width = fill ? least.x : std::max(least.x, r.minWidth);
  Place(ctx, root, origin.x, width, kAcross);
  CalcHeight(ctx, root);
  const float height = fill ? least.y : std::max(least.y, ctx.At(root).minHeight);
  Place(ctx, root, origin.y, height, kDown);
  return {width, height};
}

// ---- the pass ----------------------------------------------------------------------

struct Pointer {
  glm::vec2 position{0.0F};  // from the top left
  glm::vec2 delta{0.0F};
  glm::vec2 wheel{0.0F};
  // `held` lasts as long as the press, while `down` and `up` are true only in the frame of the
  // change.
  bool held = false;
  bool down = false;
  bool up = false;
};

// Where drawing goes: the window's or scroll view's origin and clip, on the screen.
struct Space {
  glm::vec2 origin{0.0F};
  Rect clip;
  int window = -1;
};

// Lives on the stack only while the window's function runs; `rect` points to a local variable of
// Gui::Window and is dead after that.
struct OpenWindow {
  int id = -1;
  int controlId = 0;
  Rect* rect = nullptr;  // the rectangle being returned
  int root = -1;         // its layout root
};

// What outlives a single call. The lists keep their elements and are paired with counts, so a
// frame much like the last one reuses the storage.
struct GuiState {
  GuiSkin skin;
  std::vector<GuiItem> items;     // this frame's, `itemCount` of them in use
  std::vector<GuiItem> previous;  // the last finished pass's, `previousCount` in use
  std::size_t itemCount = 0;
  std::size_t previousCount = 0;
  std::int64_t itemsFrame = 0;     // the frame `items` belong to
  std::int64_t previousFrame = 0;  // the frame `previous` belongs to
  std::uint64_t call = 0;          // the world's OnGUI call seen last
  // 0 in the layout call, 1 in the drawing call.
  int phase = -1;
  bool changed = false;
  // Raised before use, so the first control is 1 and 0 is free to mean none in `hot`.
  int nextControlId = 0;
  int hot = 0;                  // the control the pointer pressed; 0: none
  glm::vec2 pressOffset{0.0F};  // where the press landed, from the pressed item's top left
  Pointer pointer;
  bool prevHeld = false;
  // -2 stands for no pointer.
  int prevPointerId = -2;
  std::vector<PointerSample> samples;
  std::vector<LayoutContext> contexts;
  std::size_t contextCount = 0;
  // Points into `contexts`, so it is set anew in each call, after that list may have grown.
  LayoutContext* context = nullptr;  // the current call's
  std::vector<Space> spaces;
  std::vector<OpenWindow> windows;
  bool warnedMismatch = false;

  GuiState() { skin.font = Font::GetBuiltinResource("LegacyRuntime.ttf"); }
};

GuiState& S() { return Statics<GuiState>(); }

void SamplePointer(GuiState& s) {
  Pointer& p = s.pointer;
  const glm::vec2 before = p.position;
  p.down = p.up = false;
  p.wheel = glm::vec2(0.0F);
  Application& app = Application::Require();
  const UIInputFeed* feed = app.FindState<UIInputFeed>();
  s.samples.clear();
  if (feed != nullptr) {
    // Filling the kept list is preferred to taking a newly returned one.
    if (feed->fillPointers) {
      feed->fillPointers(s.samples);
    } else if (feed->pointers) {
      s.samples = feed->pointers();
    }
  }
  if (const GuiInputFeed* own = app.FindState<GuiInputFeed>(); own != nullptr && own->scroll)
    p.wheel = own->scroll();
  // The first touch, else the mouse.
  const PointerSample* primary = nullptr;
  // A negative id is only a fallback: with samples -1 and 0, the loop first notes -1 and then
  // settles on 0.
  for (const PointerSample& sample : s.samples) {
    if (sample.pointerId >= 0) {
      primary = &sample;
      break;
    }
    if (primary == nullptr) primary = &sample;
  }
  const float height = static_cast<float>(Screen::height());
  const int id = primary != nullptr ? primary->pointerId : -2;
  const bool held = primary != nullptr && primary->held;
  // The feed counts from the bottom and the interface from the top: on a height of 600, 100
  // becomes 500. With no sample the last position stays, so a touch that vanished is released
  // where it was last seen.
  if (primary != nullptr) p.position = {primary->position.x, height - primary->position.y};
  const bool same = id == s.prevPointerId;
  // A different pointer counts as a new press even if one was held before, and by the next line
  // also as the release of the old one.
  p.down = held && !(s.prevHeld && same);
  p.up = s.prevHeld && (!held || !same);
  p.held = held;
  // Zero on the frame of a press and on a change of pointer, so a dragged window does not jump by
  // the distance between two touches.
  p.delta = same && s.prevHeld ? p.position - before : glm::vec2(0.0F);
  s.prevHeld = held;
  s.prevPointerId = id;
}

void BeginFrame(GuiState& s, std::int64_t frame) {
  // A press ends with the frame its pointer went up in.
  if (s.pointer.up || !s.pointer.held) s.hot = 0;
  // The swap must come before the hit test below, because during a pass ItemAt looks at
  // `previous`.
  std::swap(s.items, s.previous);
  s.previousCount = s.itemCount;
  s.previousFrame = s.itemsFrame;
  s.itemCount = 0;
  s.itemsFrame = frame;
  s.nextControlId = 0;  // the same calls number their controls alike from frame to frame
  s.contextCount = 0;
  s.warnedMismatch = false;
  // Must follow the test at the top, which needs the last frame's pointer. That way `hot` survives
  // through the frame of the release, where buttons and toggles read it.
  SamplePointer(s);
  if (s.pointer.down) {
    // The previous frame's picture decides what the press lands on.
    const GuiItem* hit = Gui::ItemAt(s.pointer.position);
    s.hot = hit != nullptr ? hit->controlId : 0;
    // Kept so that DragWindow can later ask in which part of the window the press began.
    if (hit != nullptr) s.pressOffset = s.pointer.position - hit->rect.position();
  }
}

void BeginCall(GuiState& s, const World& world) {
  s.changed = false;
  s.spaces.clear();
  const float w = static_cast<float>(Screen::width());
  const float h = static_cast<float>(Screen::height());
  // The outermost space: local coordinates are screen coordinates and the clip is the whole
  // screen.
  s.spaces.push_back(Space{{0.0F, 0.0F}, {0.0F, 0.0F, w, h}, -1});
  s.windows.clear();
  const Component* drawer = world.guiDrawer();
  if (s.phase == 0) {
    if (s.contextCount == s.contexts.size()) s.contexts.emplace_back();
    LayoutContext& ctx = s.contexts[s.contextCount++];
    ctx.drawer = drawer;
    ctx.count = 0;
    ctx.open.clear();
    ctx.cursor = 0;
    ctx.resolved = false;
    Entry& root = ctx.Add(EntryKind::Group);
    root.vertical = true;
    // The root is entry 0 and stays open throughout, so entries outside any group still have a
    // parent.
    ctx.open.push_back(0);
    s.context = &ctx;
    return;
  }
  s.context = nullptr;
  // Null remains if this component made no layout call this frame; layout calls then give empty
  // rectangles.
  for (std::size_t i = 0; i < s.contextCount; ++i)
    if (s.contexts[i].drawer == drawer) s.context = &s.contexts[i];
  if (s.context != nullptr) {
    LayoutContext& ctx = *s.context;
    ctx.cursor = 1;  // past the screen's root
    if (!ctx.resolved) {
      // Left until the first drawing call, when the tree is complete. Only the screen's root is
      // solved here; a window's waits for Gui::Window, which knows the window's size.
      Resolve(ctx, 0, {0.0F, 0.0F}, {w, h}, true);
      ctx.resolved = true;
    }
  }
}

// Brings the state up to the world's pass; null outside a pass.
GuiState* Sync() {
  Application& app = Application::Require();
  World& world = app.world();
  if (world.guiPhase() < 0) return nullptr;
  GuiState& s = S();
  const std::int64_t frame = app.time().frameCount;
  // The frame check comes first, because BeginCall takes its slot from the context count that
  // BeginFrame resets.
  if (s.itemsFrame != frame) BeginFrame(s, frame);
  // Several Gui calls within one OnGUI call share a number, so only the first of them clears the
  // stacks.
  if (s.call != world.guiCalls()) {
    s.call = world.guiCalls();
    s.phase = world.guiPhase();
    BeginCall(s, world);
  }
  return &s;
}

bool Drawing(const GuiState* s) { return s != nullptr && s->phase == 1; }

// Relies on BeginCall having pushed the screen's space.
const Space& Current(GuiState& s) { return s.spaces.back(); }

// Turns local coordinates into screen ones and stores the clip with the item. The returned
// reference lasts only until the next Record, which may move the list.
GuiItem& Record(GuiState& s, GuiItem::Kind kind, const Rect& local, std::string_view text, bool rich) {
  if (s.itemCount == s.items.size()) s.items.emplace_back();
  GuiItem& item = s.items[s.itemCount++];
  const Space& space = Current(s);
  item.kind = kind;
  GuiStyle plain;  // no names or textures: building it allocates nothing
  plain.richText = rich;
  plain.VisibleText(text, item.text);
  // The slot may hold the state text of another item from an earlier frame.
  item.state.clear();
  item.rect = {local.x + space.origin.x, local.y + space.origin.y, local.width, local.height};
  item.clip = space.clip;
  // Every recorded item takes a number, labels and boxes included. If a label appears before
  // button 2 while it is pressed, the button becomes 3 and no longer matches `hot`.
  item.controlId = ++s.nextControlId;
  item.window = space.window;
  return item;
}

// The press must have begun on this control and the pointer must still be over its visible part,
// so sliding off before letting go cancels a click.
bool PressedOver(const GuiState& s, const GuiItem& item) {
  return s.hot == item.controlId && item.VisibleRect().Contains(s.pointer.position);
}

// The next entry of the drawing call, which the layout call made with the same kind.
const Entry* Next(GuiState& s, EntryKind kind) {
  LayoutContext* ctx = s.context;
  // A component enabled between the two calls has no layout until the next frame.
  if (ctx == nullptr) return nullptr;
  // The cursor stays put on a mismatch, so a later call of the expected kind can fall back into
  // step.
  if (ctx->cursor >= ctx->count || ctx->entries[ctx->cursor].kind != kind) {
    if (!s.warnedMismatch) {
      s.warnedMismatch = true;
      Debug::LogError("Gui: the drawing call made other layout calls than the layout call");
    }
    return nullptr;
  }
  return &ctx->entries[ctx->cursor++];
}

Rect EntryRect(GuiState& s, EntryKind kind) {
  const Entry* e = Next(s, kind);
  // A missing entry gives a rectangle of no size. The item is still recorded with it and keeps its
  // place in the numbering.
  return e != nullptr ? e->rect : Rect{};
}

Entry* AddControl(GuiState& s, const GuiStyle& style, std::string_view text, GuiLayoutOptions options) {
  LayoutContext* ctx = s.context;
  if (ctx == nullptr) return nullptr;
  Entry& e = ctx->Add(EntryKind::Control);
  const glm::vec2 size = style.CalcSize(text);
  e.minWidth = size.x;
  // A fixed width in the style wins over its wish to stretch.
  e.maxWidth = style.stretchWidth && style.fixedWidth <= 0.0F ? kUnbounded : size.x;
  e.minHeight = size.y;
  e.maxHeight = style.stretchHeight && style.fixedHeight <= 0.0F ? kUnbounded : size.y;
  e.stretchWidth = style.stretchWidth && style.fixedWidth <= 0.0F;
  e.stretchHeight = style.stretchHeight && style.fixedHeight <= 0.0F;
  e.margin = style.margin;
  e.fixedHeight = style.fixedHeight;
  e.wrap = style.wordWrap;
  // The measuring happens in the drawing call, after this text and style may be gone, so copies
  // are kept. Other controls skip that cost.
  if (e.wrap) {
    e.metrics.fontSize = style.fontSize;
    e.metrics.padding = style.padding;
    e.metrics.wordWrap = true;
    e.metrics.richText = style.richText;
    e.text.assign(text);
  }
  // Last, so that options override what the style asked for.
  ApplyOptions(e, options);
  return &e;
}

void BeginGroup(GuiState* s, bool vertical, const GuiStyle& style, GuiLayoutOptions options) {
  if (s == nullptr) return;
  if (s->phase == 0) {
    LayoutContext* ctx = s->context;
    if (ctx == nullptr) return;
    Entry& e = ctx->Add(EntryKind::Group);
    e.vertical = vertical;
    e.padding = style.padding;
    e.margin = style.margin;
    // Groups fill the width they are offered unless an option says otherwise.
    e.stretchWidth = true;
    ApplyOptions(e, options);
    ctx->open.push_back(static_cast<int>(ctx->count - 1));
    return;
  }
  // The entry must be read even if nothing is drawn, or every later call would be one entry
  // behind.
  const Rect r = EntryRect(*s, EntryKind::Group);
  // Compared by address: only the shared none() style goes without a box, while an equal copy of
  // it would record one.
  if (&style != &GuiStyle::none()) Record(*s, GuiItem::Kind::Box, r, {}, false);
}

void EndGroup(GuiState* s) {
  // The drawing call has nothing to close, since nesting is already worked into the rectangles.
  if (s == nullptr || s->phase != 0 || s->context == nullptr) return;
  // The first entry of the stack is the screen's root, which a surplus End call must not remove.
  if (s->context->open.size() > 1) s->context->open.pop_back();
}

}  // namespace

Rect GuiItem::VisibleRect() const { return Intersect(rect, clip); }

std::string_view GuiItem::KindName() const {
  switch (kind) {
    case Kind::Box:
      return "Box";
    case Kind::Label:
      return "Label";
    case Kind::Button:
      return "Button";
    case Kind::Toggle:
      return "Toggle";
    case Kind::Slider:
      return "Slider";
    case Kind::Window:
      return "Window";
  }
  return "Label";
}

GuiSkin& Gui::skin() { return S().skin; }
// Read without Sync. The flag covers one OnGUI call: BeginCall clears it and controls set it.
bool Gui::changed() { return S().changed; }
void Gui::SetChanged(bool value) { S().changed = value; }
bool Gui::IsLayoutPass() {
  const GuiState* s = Sync();
  return s != nullptr && s->phase == 0;
}

void Gui::Box(const Rect& position, std::string_view text) { Box(position, text, S().skin.box); }
void Gui::Box(const Rect& position, std::string_view text, const GuiStyle& style) {
  GuiState* s = Sync();
  if (Drawing(s)) Record(*s, GuiItem::Kind::Box, position, text, style.richText);
}

void Gui::Label(const Rect& position, std::string_view text) { Label(position, text, S().skin.label); }
void Gui::Label(const Rect& position, std::string_view text, const GuiStyle& style) {
  GuiState* s = Sync();
  if (Drawing(s)) Record(*s, GuiItem::Kind::Label, position, text, style.richText);
}

bool Gui::Button(const Rect& position, std::string_view text) {
  return Button(position, text, S().skin.button);
}
bool Gui::Button(const Rect& position, std::string_view text, const GuiStyle& style) {
  GuiState* s = Sync();
  if (!Drawing(s)) return false;
  const GuiItem& item = Record(*s, GuiItem::Kind::Button, position, text, style.richText);
  // Clicks fire on release, not on press.
  if (!s->pointer.up || !PressedOver(*s, item)) return false;
  s->changed = true;
  return true;
}

bool Gui::Toggle(const Rect& position, bool value, std::string_view text) {
  return Toggle(position, value, text, S().skin.toggle);
}
bool Gui::Toggle(const Rect& position, bool value, std::string_view text, const GuiStyle& style) {
  GuiState* s = Sync();
  if (!Drawing(s)) return value;
  GuiItem& item = Record(*s, GuiItem::Kind::Toggle, position, text, style.richText);
  if (s->pointer.up && PressedOver(*s, item)) {
    value = !value;
    s->changed = true;
  }
  // Written after the flip, so the picture already shows the new value in the frame of the click.
  item.state = value ? "on" : "off";
  return value;
}

float Gui::HorizontalSlider(const Rect& position, float value, float leftValue, float rightValue) {
  GuiState* s = Sync();
  // The left value may be the larger one, so the bounds are sorted before clamping.
  const float low = std::min(leftValue, rightValue);
  const float high = std::max(leftValue, rightValue);
  value = std::clamp(value, low, high);
  if (!Drawing(s)) return value;
  GuiItem& item = Record(*s, GuiItem::Kind::Slider, position, {}, false);
  // The pointer need not stay over the slider; once pressed, it follows until release.
  if (s->hot == item.controlId && s->pointer.held) {
    const float thumb = s->skin.horizontalSliderThumb.fixedWidth;
    // The thumb's centre travels the width less one thumb. The floor of 1 avoids dividing by zero
    // on a slider no wider than its thumb.
    const float track = std::max(1.0F, item.rect.width - thumb);
    // For x = 10, width 110 and a thumb of 10 the track is 100, and a pointer at 40 gives (40 - 10
    // - 5) / 100 = 0.25. On a range of 0 to 8 that is 2; on 10 to 0 it is 7.5.
    const float t = std::clamp((s->pointer.position.x - item.rect.x - thumb * 0.5F) / track, 0.0F, 1.0F);
    const float moved = leftValue + (rightValue - leftValue) * t;
    if (moved != value) {
      value = moved;
      s->changed = true;
    }
  }
  item.state = ToStringShortest(value);
  return value;
}

glm::vec2 Gui::BeginScrollView(const Rect& position, glm::vec2 scrollPosition, const Rect& viewRect) {
  GuiState* s = Sync();
  // How far the content can move: 500 high in a view of 300 allows 200, and content that fits
  // allows 0.
  const glm::vec2 most(std::max(0.0F, viewRect.width - position.width),
                       std::max(0.0F, viewRect.height - position.height));
  if (s == nullptr) return glm::clamp(scrollPosition, glm::vec2(0.0F), most);
  // A copy, because the push below may move the stack.
  const Space outer = Current(*s);
  const Rect onScreen{position.x + outer.origin.x, position.y + outer.origin.y, position.width,
                      position.height};
  const Rect clip = Intersect(outer.clip, onScreen);
  // Limited to the drawing call, so one turn of the wheel is not applied twice a frame, and to the
  // part of the view that is visible.
  if (s->phase == 1 && s->pointer.wheel.y != 0.0F && clip.Contains(s->pointer.position))
    scrollPosition.y -= s->pointer.wheel.y * kWheelStep;
  scrollPosition = glm::clamp(scrollPosition, glm::vec2(0.0F), most);
  // For a view at y = 100 scrolled by 40, the origin is 60 and an item at 50 in the content lands
  // at 110.
  const glm::vec2 origin = glm::vec2(onScreen.x, onScreen.y) - scrollPosition - viewRect.position();
  s->spaces.push_back(Space{origin, clip, outer.window});
  return scrollPosition;
}

void Gui::EndScrollView() {
  GuiState* s = Sync();
  // Leaves the screen's space in place when there are more End calls than views.
  if (s != nullptr && s->spaces.size() > 1) s->spaces.pop_back();
}

Rect Gui::Window(int id, const Rect& clientRect, const WindowFunction& func, std::string_view text) {
  GuiState* s = Sync();
  if (s == nullptr) return clientRect;
  Rect result = clientRect;
  LayoutContext* ctx = s->context;
  const GuiStyle& style = s->skin.window;
  if (s->phase == 0) {
    // A root of its own: the window's content is laid out apart from the screen's.
    const std::size_t depth = ctx != nullptr ? ctx->open.size() : 0;
    if (ctx != nullptr) {
      Entry& root = ctx->Add(EntryKind::Group, true);
      root.vertical = true;
      root.padding = style.padding;
      root.minWidth = style.CalcSize(text).x;  // room for the title
      ctx->open.push_back(static_cast<int>(ctx->count - 1));
    }
    // The window's function starts with a clear flag, so it sees only its own changes. The layout
    // call then restores the old flag, while the drawing call joins the two.
    const bool was = s->changed;
    s->changed = false;
    if (func) func(id);
    s->changed = was;
    // Closes the window's root together with any group its function left open.
    if (ctx != nullptr) ctx->open.resize(depth);
    return result;
  }
  int root = -1;
  // Having no parent tells a window's root from an ordinary group, which has the same kind.
  if (ctx != nullptr && ctx->cursor < ctx->count && ctx->entries[ctx->cursor].kind == EntryKind::Group &&
      ctx->entries[ctx->cursor].parent < 0) {
    root = static_cast<int>(ctx->cursor++);
    // Placed at 0, 0 because the content is drawn relative to the window's corner. The given size
    // is a minimum, so the window grows to fit its content.
    const glm::vec2 size = Resolve(*ctx, root, {0.0F, 0.0F}, {clientRect.width, clientRect.height}, false);
    result.width = size.x;
    result.height = size.y;
  } else {
    Next(*s, EntryKind::Group);  // reports the mismatch
  }
  GuiItem& item = Record(*s, GuiItem::Kind::Window, result, text, style.richText);
  const Space outer = Current(*s);
  // Reads the item before the function runs, since that records more items and may move this one.
  s->spaces.push_back(Space{item.rect.position(), Intersect(outer.clip, item.rect), id});
  s->windows.push_back(OpenWindow{id, item.controlId, &result, root});
  const bool was = s->changed;
  s->changed = false;
  if (func) func(id);
  s->changed = was || s->changed;
  s->windows.pop_back();
  s->spaces.pop_back();
  return result;
}

// Starts at 0, 0 because the press is measured from the window's top left corner, so it covers the
// whole window.
void Gui::DragWindow() { DragWindow(Rect{0.0F, 0.0F, kUnbounded, kUnbounded}); }

void Gui::DragWindow(const Rect& position) {
  GuiState* s = Sync();
  if (!Drawing(s) || s->windows.empty()) return;
  // The innermost window whose function is running.
  const OpenWindow& w = s->windows.back();
  if (s->hot != w.controlId || !s->pointer.held) return;
  // Only a press that began on the window's own area (not on one of its controls)
  // reaches here; `position` limits where it may have begun.
  if (!position.Contains(s->pressOffset)) return;
  // Changes the rectangle Window returns, not the item already recorded, so the move shows in the
  // next frame and only if the caller passes the result back in.
  w.rect->x += s->pointer.delta.x;
  w.rect->y += s->pointer.delta.y;
}

std::span<const GuiItem> Gui::DrawnItems() {
  Application& app = Application::Require();
  const GuiState* s = app.FindState<GuiState>();
  if (s == nullptr) return {};
  // Frame numbers tell whether a picture still counts: once frame 8's pass has begun, the previous
  // one is used only if it came from frame 7.
  const std::int64_t frame = app.time().frameCount;
  // During the pass the finished picture is the previous frame's.
  if (app.world().guiPhase() >= 0)
    return s->previousFrame == frame - 1 ? std::span<const GuiItem>(s->previous.data(), s->previousCount)
                                         : std::span<const GuiItem>();
  // A frame whose pass drew nothing (no component drew) shows nothing.
  const bool current = s->itemsFrame == frame || (app.inFrame() && s->itemsFrame == frame - 1);
  // 0 is the value before any pass was recorded.
  if (!current || s->itemsFrame == 0) return {};
  return {s->items.data(), s->itemCount};
}

const GuiItem* Gui::ItemAt(glm::vec2 point) {
  const std::span<const GuiItem> items = DrawnItems();
  // Backwards, because the item drawn last lies on top. Windows count too, so a press on a
  // window's bare area does not reach a control beneath it.
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if ((it->control() || it->kind == GuiItem::Kind::Window) && it->VisibleRect().Contains(point))
      return &*it;
  return nullptr;
}

// ---- automatic layout --------------------------------------------------------------

void GuiLayout::Box(std::string_view text, GuiLayoutOptions options) { Box(text, Gui::skin().box, options); }
// The pattern of the automatic controls: the layout call only adds an entry, and the drawing call
// takes its rectangle and hands it to the matching Gui call.
void GuiLayout::Box(std::string_view text, const GuiStyle& style, GuiLayoutOptions options) {
  GuiState* s = Sync();
  if (s == nullptr) return;
  if (s->phase == 0) {
    AddControl(*s, style, text, options);
    return;
  }
  Gui::Box(EntryRect(*s, EntryKind::Control), text, style);
}

void GuiLayout::Label(std::string_view text, GuiLayoutOptions options) {
  Label(text, Gui::skin().label, options);
}
void GuiLayout::Label(std::string_view text, const GuiStyle& style, GuiLayoutOptions options) {
  GuiState* s = Sync();
  if (s == nullptr) return;
  if (s->phase == 0) {
    AddControl(*s, style, text, options);
    return;
  }
  Gui::Label(EntryRect(*s, EntryKind::Control), text, style);
}

bool GuiLayout::Button(std::string_view text, GuiLayoutOptions options) {
  return Button(text, Gui::skin().button, options);
}
bool GuiLayout::Button(std::string_view text, const GuiStyle& style, GuiLayoutOptions options) {
  GuiState* s = Sync();
  if (s == nullptr) return false;
  if (s->phase == 0) {
    AddControl(*s, style, text, options);
    // The layout call never reports a click, so code behind the button runs in the drawing call
    // only.
    return false;
  }
  return Gui::Button(EntryRect(*s, EntryKind::Control), text, style);
}

bool GuiLayout::Toggle(bool value, std::string_view text, GuiLayoutOptions options) {
  return Toggle(value, text, Gui::skin().toggle, options);
}
bool GuiLayout::Toggle(bool value, std::string_view text, const GuiStyle& style, GuiLayoutOptions options) {
  GuiState* s = Sync();
  if (s == nullptr) return value;
  if (s->phase == 0) {
    AddControl(*s, style, text, options);
    return value;
  }
  return Gui::Toggle(EntryRect(*s, EntryKind::Control), value, text, style);
}

float GuiLayout::HorizontalSlider(float value, float leftValue, float rightValue, GuiLayoutOptions options) {
  GuiState* s = Sync();
  if (s == nullptr) return value;
  if (s->phase == 0) {
    if (Entry* e = AddControl(*s, s->skin.horizontalSlider, {}, options)) {
      // A slider is as wide as its row lets it be.
      e->minWidth = std::max(e->minWidth, s->skin.horizontalSliderThumb.fixedWidth);
      e->stretchWidth = true;
      e->maxWidth = kUnbounded;
      // AddControl already applied the options, but the lines above overwrote part of them.
      // Applied again, Width 100 leaves least and most at 100 and the slider unstretched.
      ApplyOptions(*e, options);
    }
    return value;
  }
  return Gui::HorizontalSlider(EntryRect(*s, EntryKind::Control), value, leftValue, rightValue);
}

void GuiLayout::Space(float pixels) {
  GuiState* s = Sync();
  if (s == nullptr) return;
  if (s->phase == 1) {
    // Draws nothing, but must step past its entry to keep the cursor in line.
    Next(*s, EntryKind::Space);
    return;
  }
  LayoutContext* ctx = s->context;
  if (ctx == nullptr) return;
  const int parent = ctx->open.empty() ? -1 : ctx->open.back();
  const bool vertical = parent < 0 || ctx->At(parent).vertical;
  Entry& e = ctx->Add(EntryKind::Space);
  if (vertical) {
    e.minHeight = e.maxHeight = pixels;
    // The default is unlimited and would make the column's most width unlimited as well.
    e.maxWidth = 0.0F;
  } else {
    e.minWidth = e.maxWidth = pixels;
    e.maxHeight = 0.0F;
  }
}

void GuiLayout::FlexibleSpace() {
  GuiState* s = Sync();
  if (s == nullptr) return;
  if (s->phase == 1) {
    Next(*s, EntryKind::Flexible);
    return;
  }
  LayoutContext* ctx = s->context;
  if (ctx == nullptr) return;
  const int parent = ctx->open.empty() ? -1 : ctx->open.back();
  const bool vertical = parent < 0 || ctx->At(parent).vertical;
  // Its least size stays 0, so it takes only what is left over. One on each side of a button with
  // 60 to spare gets 30 each, which centres the button.
  Entry& e = ctx->Add(EntryKind::Flexible);
  e.stretchWidth = !vertical;
  e.stretchHeight = vertical;
  e.maxWidth = vertical ? 0.0F : kUnbounded;
  e.maxHeight = vertical ? kUnbounded : 0.0F;
}

void GuiLayout::BeginHorizontal(GuiLayoutOptions options) {
  BeginGroup(Sync(), false, GuiStyle::none(), options);
}
void GuiLayout::BeginHorizontal(const GuiStyle& style, GuiLayoutOptions options) {
  BeginGroup(Sync(), false, style, options);
}
// Closes the innermost open group, whichever direction it has; EndVertical does the same.
void GuiLayout::EndHorizontal() { EndGroup(Sync()); }
void GuiLayout::BeginVertical(GuiLayoutOptions options) {
  BeginGroup(Sync(), true, GuiStyle::none(), options);
}
void GuiLayout::BeginVertical(const GuiStyle& style, GuiLayoutOptions options) {
  BeginGroup(Sync(), true, style, options);
}
void GuiLayout::EndVertical() { EndGroup(Sync()); }

glm::vec2 GuiLayout::BeginScrollView(glm::vec2 scrollPosition, GuiLayoutOptions options) {
  GuiState* s = Sync();
  if (s == nullptr) return scrollPosition;
  LayoutContext* ctx = s->context;
  if (s->phase == 0) {
    if (ctx == nullptr) return scrollPosition;
    // Adds two entries, the view and a column for its content, because the content needs a size of
    // its own to scroll by. The drawing call reads both in this order.
    Entry& view = ctx->Add(EntryKind::ScrollView);
    view.stretchWidth = true;
    ApplyOptions(view, options);
    const int viewIndex = static_cast<int>(ctx->count - 1);
    ctx->open.push_back(viewIndex);
    Entry& content = ctx->Add(EntryKind::Group);
    content.vertical = true;
    ctx->open.push_back(static_cast<int>(ctx->count - 1));
    return scrollPosition;
  }
  const Rect view = EntryRect(*s, EntryKind::ScrollView);
  const Entry* content = Next(*s, EntryKind::Group);
  const Rect inner = content != nullptr ? content->rect : Rect{};
  // The content's rectangle starts at 0, 0, as Place laid it out, so only its size is passed on.
  return Gui::BeginScrollView(view, scrollPosition, Rect{0.0F, 0.0F, inner.width, inner.height});
}

void GuiLayout::EndScrollView() {
  GuiState* s = Sync();
  if (s == nullptr) return;
  if (s->phase == 0) {
    // Once for the content and once for the view, matching the two groups opened.
    EndGroup(s);
    EndGroup(s);
    return;
  }
  Gui::EndScrollView();
}

Rect GuiLayout::Window(int id, const Rect& screenRect, const Gui::WindowFunction& func, std::string_view text,
                       GuiLayoutOptions options) {
  Rect least = screenRect;
  // Only these four options have an effect here, and only as a minimum: with a rectangle 200 wide,
  // Width 250 gives 250 but Width 150 leaves 200.
  for (const GuiLayoutOption& o : options) {
    if (o.type == GuiLayoutOption::Type::MinWidth || o.type == GuiLayoutOption::Type::Width)
      least.width = std::max(least.width, o.value);
    if (o.type == GuiLayoutOption::Type::MinHeight || o.type == GuiLayoutOption::Type::Height)
      least.height = std::max(least.height, o.value);
  }
  return Gui::Window(id, least, func, text);
}

}  // namespace tarn::engine::ui
