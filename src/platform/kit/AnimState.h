#pragma once
// The numbers a character animator's AnimState and Stance parameters take. The soldiers'
// and the player's third-person body share them; the animator and content hold the number.

namespace kit {

// What the legs (and the gun) are doing.
enum class AnimState : int { Still = 0, Walk = 1, Run = 2, Shoot = 3 };

// How the body stands; a soldier's shootStance is one of these too.
enum class Stance : int { Standing = 0, Kneeling = 1, Prone = 2 };

}  // namespace kit
