#pragma once
// The interface a tool run by CQvToolManager implements: it is started on an image at a point, stepped
// while the mouse button is held, and finished when the button comes up.

#include "qvcode2/base/QvGeometry.h"

class QvImage;

class QvImageTool {
 public:
  virtual ~QvImageTool() = default;

  virtual void StartTool(QvImage* image, const QvIntPoint32& point) = 0;
  // The part of the logical screen that the step changed.
  virtual QvUnsRect32 StepTool(const QvIntPoint32& point) = 0;
  virtual void FinishTool() = 0;
};
