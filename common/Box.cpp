/*
 * Stores and loads boxes corner by corner.
 */
#include "common/Box.h"

#include "platform/Archive.h"

void CBox2D::Serialize(platform::Archive& ar) {
    first.Serialize(ar);
    second.Serialize(ar);
}

void CBox3D::Serialize(platform::Archive& ar) {
    // Storing and loading walk this same list, so its order is the layout in the archive.
    float* fields[] = {&min.x, &min.y, &min.z, &max.x, &max.y, &max.z};
    for (float* f : fields) {
        if (ar.IsStoring()) {
            ar.WriteFloat(*f);
        } else {
            *f = ar.ReadFloat();
        }
    }
}
