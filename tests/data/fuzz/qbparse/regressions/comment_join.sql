select t.a -- note
from t join u on u.a = t.a where t.b = 1