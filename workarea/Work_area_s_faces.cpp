// The face page on the work area: the points of the faces found, marked over the picture.
#include "session/Session.h"
#include "workarea/Work_area_s.h"

namespace pindle {

const std::vector<faces::Face>& TWork_area::foundFaces() const {
    return session_.foundFaces();
}

int TWork_area::chosenFace() const {
    return session_.chosenFace();
}

void TWork_area::showFaceMarks() {
    std::vector<std::vector<QPointF>> groups;
    for (const faces::Face& face : session_.foundFaces()) {
        std::vector<QPointF> points;
        for (const faces::Point& p : face.points) points.emplace_back(p.x, p.y);
        groups.push_back(std::move(points));
    }
    Image1->setMarks(std::move(groups), session_.chosenFace());
}

}  // namespace pindle
