include "a.qs";
include "b.qs";
entry E { 적[1].HpMax = 나; }
