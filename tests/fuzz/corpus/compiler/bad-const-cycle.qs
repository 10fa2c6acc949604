const A = B;
const B = A;
