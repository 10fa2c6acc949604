include "self.qs";
include "self.qs";
