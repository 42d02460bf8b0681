#pragma once

namespace saverpack {

// saverpack render-effect --effect N --size WxH [--steps S] [--from IMAGE] [--to IMAGE] -o DIR
int RunRenderEffect(int argc, char** argv);

}  // namespace saverpack
