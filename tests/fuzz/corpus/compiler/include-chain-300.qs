include "d0.qs";
entry E { 적[0].HpMax = 깊이; }
