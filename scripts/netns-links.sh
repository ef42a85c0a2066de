# Sourced inside a private network namespace: loopback up and the test veth pair
# 10.77.0.1/24 (vlt0) - 10.77.0.2/24 (vlt1).
ip link set lo up
ip link add vlt0 type veth peer name vlt1
ip addr add 10.77.0.1/24 dev vlt0
ip addr add 10.77.0.2/24 dev vlt1
ip link set vlt0 up
ip link set vlt1 up
