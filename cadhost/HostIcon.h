// The host's own icon for its windows, drawn here rather than shipped as a picture: a drawing sheet
// in the model space's dark colour with a white set square and a line in each status colour.
#pragma once

#include <QIcon>

QIcon HostIcon();
