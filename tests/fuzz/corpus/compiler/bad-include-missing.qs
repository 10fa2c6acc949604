include "none.qs";
