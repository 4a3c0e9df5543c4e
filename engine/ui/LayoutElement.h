/*
 * Declares a component that gives its object fixed layout sizes, or takes it out of the layout
 * altogether. The layout code reads the values through the two interfaces, and the setters ask for
 * a rebuild so that it reads them again.
 */
#pragma once

#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/UIBehaviour.h"

namespace tarn::engine::ui {

// Overrides the layout sizes of its object.
class LayoutElement final : public UIBehaviour, public ILayoutElement, public ILayoutIgnorer {
 public:
  // One vote among the enabled ignorers on the object: a layout group skips the object when all of
  // them return true.
  bool ignoreLayout() const override { return ignoreLayout_; }
  void SetIgnoreLayout(bool value);
  float minWidth() const override { return minWidth_; }
  void SetMinWidth(float value);
  float minHeight() const override { return minHeight_; }
  void SetMinHeight(float value);
  float preferredWidth() const override { return preferredWidth_; }
  void SetPreferredWidth(float value);
  float preferredHeight() const override { return preferredHeight_; }
  void SetPreferredHeight(float value);
  float flexibleWidth() const override { return flexibleWidth_; }
  void SetFlexibleWidth(float value);
  float flexibleHeight() const override { return flexibleHeight_; }
  void SetFlexibleHeight(float value);
  int layoutPriority() const override { return layoutPriority_; }
  void SetLayoutPriority(int value);

  void OnEnable() override;
  void OnDisable() override;

 private:
  void SetDirty();
  bool ignoreLayout_ = false;
  // The sizes start below zero, since 0 is itself a size one can ask for.
  float minWidth_ = -1.0F;
  float minHeight_ = -1.0F;
  float preferredWidth_ = -1.0F;
  float preferredHeight_ = -1.0F;
  float flexibleWidth_ = -1.0F;
  float flexibleHeight_ = -1.0F;
  int layoutPriority_ = 1;
};

}  // namespace tarn::engine::ui
